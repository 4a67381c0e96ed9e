#include "CloseOnStopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace varnox::widgets {
namespace {

// The pipe the handler writes to: [0] read by the event loop, [1] written by the handler.
std::array<int, 2> stopPipe{-1, -1};
constexpr std::array<int, 2> stopSignals{SIGTERM, SIGINT};

}  // namespace

void CloseOnStopSignals::noted(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up: the byte may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = saved;
}

CloseOnStopSignals::CloseOnStopSignals(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window) {
    if (::pipe2(stopPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseOnStopSignals::closeWindow);
    struct sigaction action {};
    action.sa_handler = &CloseOnStopSignals::noted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : stopSignals) sigaction(signal, &action, nullptr);
}

CloseOnStopSignals::~CloseOnStopSignals() {
    for (const int signal : stopSignals) std::signal(signal, SIG_DFL);
    for (int& end : stopPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

// A second signal while the window asks about unsaved changes closes nothing more.
void CloseOnStopSignals::closeWindow() {
    std::array<char, 64> drained{};
    while (::read(stopPipe[0], drained.data(), drained.size()) > 0) {
    }
    if (m_closing || !m_window) return;
    m_closing = true;
    m_window->close();
    m_closing = false;
}

}  // namespace varnox::widgets
