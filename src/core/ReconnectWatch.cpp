/*
 * Turns a link failure into the text shown while OFFLINE and paces the reconnect watch: look() is
 * called again and again, skips until m_nextLookAt, checks the device, probes the board, and
 * lengthens the wait after each unanswered probe until an answer ends the watch.
 */
#include "ReconnectWatch.h"

#include <algorithm>

namespace varnox::core {

using Failure = link::ByteExchange::Failure;

// Failure::None falls through to an empty string; lossOf() never builds a loss with it.
std::string LinkLoss::text() const {
    switch (failure) {
        case Failure::DeviceGone:
            return device.empty() ? "the adapter was unplugged"
                                  : "adapter " + device + " unplugged";
        case Failure::NoAnswer:
            return "the board stopped answering: cable pulled or board switched off";
        case Failure::ModeRefused:
            return "the board would not take a command mode";
        case Failure::None:
            break;
    }
    return {};
}

std::optional<LinkLoss> lossOf(const link::RSComm& link, const link::SerialPort& port) {
    if (link.failure() == Failure::None) return std::nullopt;
    return LinkLoss{link.failure(), port.deviceName()};
}

std::string offlineText(const std::optional<LinkLoss>& loss, bool watching) {
    // Without a loss the text is plain "OFFLINE", whatever `watching` says.
    if (!loss) return "OFFLINE";
    return "OFFLINE - " + loss->text() + (watching ? "; reconnecting" : "");
}

void ReconnectWatch::start() {
    // A second start keeps the current backoff and due time rather than resetting them.
    if (m_watching) return;
    m_watching = true;
    m_unansweredProbes = 0;
    m_nextLookAt = m_clock.now();
}

void ReconnectWatch::stop() {
    m_watching = false;
}

ReconnectWatch::Look ReconnectWatch::look(link::RSComm& link, link::SerialPort& port) {
    const link::Duration now = m_clock.now();
    // With the next look due at 1000 ms, a timer firing at 985 ms still looks, since 985 + 20 is
    // not below 1000.
    if (!m_watching || now + timerSlack < m_nextLookAt) return Look::NotDue;
    // A device that is not there cannot be opened: looking costs only a look at its path.
    if (!port.devicePresent()) {
        // Resetting the count means a device that comes back starts again at the one-second wait.
        m_unansweredProbes = 0;
        m_nextLookAt = now + lookInterval;
        return Look::DeviceAbsent;
    }
    if (link.probeQuietly(probeTimeout)) {
        m_watching = false;
        return Look::Answered;
    }
    ++m_unansweredProbes;
    m_nextLookAt = now + waitAfterUnansweredProbe();
    return Look::NoAnswer;
}

// 1 s, 2 s, 4 s, then 4 s on.
link::Duration ReconnectWatch::waitAfterUnansweredProbe() const {
    // The count is at least 1 here because look() increments it before calling; capping doublings
    // at 8 keeps the shift small, and the fourth probe's 8 s is cut to 4 s.
    const int doublings = std::min(m_unansweredProbes - 1, 8);
    return std::min(lookInterval * (1 << doublings), longestProbeInterval);
}

}  // namespace varnox::core
