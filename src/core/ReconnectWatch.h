#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "link/RSComm.h"
#include "link/SerialPort.h"

namespace varnox::core {

// Why the program lost the board, as the user is told it.
struct LinkLoss {
    link::ByteExchange::Failure failure = link::ByteExchange::Failure::None;
    // The port's device as the user knows it ("/dev/ttyUSB0").
    std::string device;

    // "adapter /dev/ttyUSB0 unplugged", "the board stopped answering: cable pulled or
    // board switched off".
    std::string text() const;
};

// The loss the link's last failure stands for; none when the link has not failed with a
// cause.
std::optional<LinkLoss> lossOf(const link::RSComm& link, const link::SerialPort& port);

// What the mode panel shows while OFFLINE: "OFFLINE", or with the reason of a loss,
// "OFFLINE - adapter /dev/ttyUSB0 unplugged; reconnecting" while the board is watched for.
std::string offlineText(const std::optional<LinkLoss>& loss, bool watching);

// Watching for the board after the link was lost, on the link's clock: while the device is
// absent a look is only a look at the device (no open), at most once a second; once it is
// there, the port is opened and the board probed quietly (the attention byte, 0x55 within a
// short time-out, no boxes). A probe the board does not answer waits longer before the next
// one, up to a few seconds, so a switched-off board does not cost the program a short
// stall every second. Who owns the watch decides what follows an answer (going ONLINE).
class ReconnectWatch {
public:
    static constexpr link::Duration lookInterval = std::chrono::seconds(1);
    static constexpr link::Duration longestProbeInterval = std::chrono::seconds(4);
    static constexpr link::Duration probeTimeout = std::chrono::milliseconds(200);
    // A timer firing this much before a look is due still looks.
    static constexpr link::Duration timerSlack = std::chrono::milliseconds(20);

    enum class Look {
        NotDue,        // too soon after the last look, or not watching
        DeviceAbsent,  // the device is not there
        NoAnswer,      // the device is there but did not open, or the board did not answer
        Answered,      // the board answered: the watch has ended
    };

    explicit ReconnectWatch(const link::Clock& clock) : m_clock(clock) {}

    // Starts watching; the first look is due at once. Watching already, it goes on as it was.
    void start();
    void stop();
    bool watching() const { return m_watching; }

    // One look when it is due.
    Look look(link::RSComm& link, link::SerialPort& port);

    // When the next look is due, on the clock.
    link::Duration nextLookAt() const { return m_nextLookAt; }
    // Probes the board has left unanswered since the device was last seen absent.
    int unansweredProbes() const { return m_unansweredProbes; }

private:
    link::Duration waitAfterUnansweredProbe() const;

    const link::Clock& m_clock;
    bool m_watching = false;
    link::Duration m_nextLookAt{};
    int m_unansweredProbes = 0;
};

}  // namespace varnox::core
