#include "StopSignals.h"

namespace varnox::sim {
namespace {

constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

volatile std::sig_atomic_t StopSignals::s_stop = 0;

StopSignals::StopSignals() {
    sigset_t blocked;
    sigemptyset(&blocked);
    struct sigaction action {};
    action.sa_handler = &StopSignals::note;
    sigemptyset(&action.sa_mask);
    for (const int signal : stopSignals) {
        sigaddset(&blocked, signal);
        sigaction(signal, &action, nullptr);
    }
    sigprocmask(SIG_BLOCK, &blocked, &m_waitMask);
    for (const int signal : stopSignals) sigdelset(&m_waitMask, signal);
    // A reader of our standard output going away must not kill the board.
    std::signal(SIGPIPE, SIG_IGN);
}

void StopSignals::note(int) {
    s_stop = 1;
}

}  // namespace varnox::sim
