#include "Interrupt.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace varnox::cli {
namespace {

volatile std::sig_atomic_t stopAsked = 0;
// Waits (the pause of a watch) poll this pipe, so a signal ends them at once.
int interruptPipe[2] = {-1, -1};

void onInterrupt(int) {
    stopAsked = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

}  // namespace

void installInterruptHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Without the pipe a stop is still noted; only a watch's pause then runs to its end.
    if (::pipe(interruptPipe) != 0) interruptPipe[0] = interruptPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() {
    return stopAsked != 0;
}

bool interruptedWithin(int intervalMs) {
    if (interrupted()) return true;
    pollfd fd{interruptPipe[0], POLLIN, 0};
    return ::poll(&fd, 1, intervalMs) > 0;
}

}  // namespace varnox::cli
