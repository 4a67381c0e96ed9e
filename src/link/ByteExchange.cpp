/*
 * Carries every byte to and from the board over the attached serial port, keeps the link
 * statistics and tells any trace sinks of each byte and event. exchange sends one byte. When a
 * reply is wanted, awaitReplyByte waits through a first time-out, then two resynchronising
 * attention bytes, then a retry/cancel box. selectMode repeats the attention and mode bytes until
 * both are acknowledged. The public CommError flag is shared state: once it is set, exchange, send
 * and awaitByte do nothing until something clears it.
 */
#include "ByteExchange.h"

#include <algorithm>
#include <array>

namespace varnox::link {
namespace {

using std::chrono::seconds;

// The first reply wait is 1 s from sending, and each later wait adds 2 s. The third unanswered
// wait in a row raises the box.
constexpr Duration firstReplyTimeout = seconds(1);
constexpr Duration laterReplyTimeout = seconds(2);
constexpr Duration modeSelectDeadline = seconds(2);
constexpr int timeoutsBeforeBox = 3;

const std::string commErrorTitle = "WARNING - Communication Error!";

}  // namespace

ByteExchange::ByteExchange(Prompter& prompter, Clock& clock)
    : m_prompter(prompter), m_clock(clock) {
    m_stats.since = m_clock.now();
}

void ByteExchange::addTraceSink(TraceSink* sink) {
    m_sinks.add(sink);
    // Removing the last sink sets m_trace to null, which stops every trace call.
    m_trace = m_sinks.empty() ? nullptr : &m_sinks;
}

void ByteExchange::removeTraceSink(TraceSink* sink) {
    m_sinks.remove(sink);
    m_trace = m_sinks.empty() ? nullptr : &m_sinks;
}

void ByteExchange::resetStatistics() {
    m_stats = LinkStatistics{};
    m_stats.since = m_clock.now();
}

void ByteExchange::note(LinkEvent event) {
    const Duration at = m_clock.now();
    switch (event) {
        case LinkEvent::ReplyTimedOut:
            ++m_stats.timeouts;
            m_stats.lastTimeoutAt = at;
            break;
        case LinkEvent::Resynchronised:
            ++m_stats.resyncs;
            m_stats.lastResyncAt = at;
            break;
        case LinkEvent::WrongEcho:
            ++m_stats.wrongEchoes;
            m_stats.lastWrongEchoAt = at;
            break;
        case LinkEvent::Retried:
            ++m_stats.retries;
            m_stats.lastRetryAt = at;
            break;
        case LinkEvent::AlertRetried:
            ++m_stats.alertsRetried;
            break;
        case LinkEvent::AlertCancelled:
            ++m_stats.alertsCancelled;
            break;
        case LinkEvent::DeviceFailed:
            ++m_stats.deviceFailures;
            break;
        case LinkEvent::PortOpened:
        case LinkEvent::PortClosed:
            break;
    }
    // Observers also hear of the port opening and closing, which change no counter.
    if (m_trace) m_trace->noted(at, event);
}

void ByteExchange::noteWrongEcho() {
    note(LinkEvent::WrongEcho);
}

void ByteExchange::noteRetry() {
    note(LinkEvent::Retried);
}

void ByteExchange::sendByte(std::uint8_t value) {
    const std::array<std::uint8_t, 1> bytes{value};
    // A failed write only marks the port broken. The byte is still counted and traced, and
    // awaitReplyByte then treats its wait as a device failure without reading.
    if (!m_port->write(bytes)) m_portBroken = true;
    ++m_stats.bytesSent;
    if (m_trace) m_trace->traced(m_clock.now(), TraceDirection::Sent, value);
}

void ByteExchange::send(std::span<const std::uint8_t> bytes) {
    if (CommError) return;
    if (m_port == nullptr || !m_port->isOpen()) {
        // With no open port the link fails at once and the mode is forgotten; no box is shown and
        // no failure cause is recorded.
        m_plcMode = 0;
        CommError = true;
        return;
    }
    // Unlike sendByte, this sets m_portBroken to the outcome of this one write.
    m_portBroken = !m_port->write(bytes);
    m_stats.bytesSent += bytes.size();
    if (m_trace) {
        const Duration at = m_clock.now();
        for (const std::uint8_t byte : bytes) m_trace->traced(at, TraceDirection::Sent, byte);
    }
    CommErrorAlert = false;
}

int ByteExchange::exchange(int value, bool awaitReply, bool clearFirst) {
    if (CommError) return ExchangeFailed;
    if (m_port == nullptr || !m_port->isOpen()) {
        m_plcMode = 0;
        CommError = true;
        return ExchangeFailed;
    }
    // Dropping stale received bytes makes the next byte read the reply to this one.
    if (clearFirst) m_port->clearReceive();
    m_portBroken = false;
    sendByte(static_cast<std::uint8_t>(value));
    const Duration sentAt = m_clock.now();
    CommErrorAlert = false;
    // When no reply is wanted the result is 0, and the exchange is not counted.
    if (!awaitReply) return 0;
    ++m_stats.exchanges;
    return awaitReplyByte(sentAt);
}

std::optional<std::uint8_t> ByteExchange::awaitByte(Duration timeout) {
    if (CommError || m_port == nullptr || !m_port->isOpen()) return std::nullopt;
    const Duration deadline = m_clock.now() + timeout;
    for (;;) {
        // Clamped so the port is never asked to wait a negative time.
        const Duration remaining = std::max(deadline - m_clock.now(), Duration::zero());
        const ReadResult read = m_port->readByte(remaining);
        if (read.hasByte()) {
            received(read.byte);
            return read.byte;
        }
        // A read that returns empty before the deadline loops. A failed device or a passed
        // deadline ends the wait with nothing.
        if (read.status == ReadResult::Status::Failed || m_clock.now() >= deadline) {
            return std::nullopt;
        }
    }
}

// Waits for the reply: 1 s, then two resynchronisation bytes 2 s apart, then the user is
// asked. A device that has gone away (a USB adapter pulled out) goes straight to the box.
int ByteExchange::awaitReplyByte(Duration sentAt) {
    Duration deadline = sentAt + firstReplyTimeout;
    int timeouts = 0;
    int result = ExchangeFailed;
    bool firstWait = true;
    for (;;) {
        // The first wait starts as the byte goes out, so it needs no clock reading of its own.
        const Duration remaining = deadline - (firstWait ? sentAt : m_clock.now());
        firstWait = false;
        const ReadResult read =
            m_portBroken
                ? ReadResult::failed()
                : m_port->readByte(remaining > Duration::zero() ? remaining : Duration::zero());
        if (read.hasByte()) {
            received(read.byte);
            result = read.byte;
            break;
        }
        const bool deviceFailed = read.status == ReadResult::Status::Failed;
        // A read that comes back early with no byte and before the deadline is simply tried again.
        if (!deviceFailed && m_clock.now() < deadline) continue;
        note(deviceFailed ? LinkEvent::DeviceFailed : LinkEvent::ReplyTimedOut);

        // Each unanswered wait fails the link and raises the alert flag; the resync or retry below
        // clears CommError again.
        m_plcMode = 0;
        CommError = true;
        CommErrorAlert = true;
        ++m_alerts;
        ++timeouts;
        // Counted from when the time-out is handled, so that after a box left open for long
        // the first time-out falls at once but the board still gets 2 s to answer the next.
        deadline = std::max(deadline, m_clock.now()) + laterReplyTimeout;
        // With asking off, a vanished device fails the link at once. The failure is marked untold,
        // so callers show no cable box.
        if (deviceFailed && !m_askOnDeviceLoss) {
            failed(Failure::DeviceGone, false);
            return ExchangeFailed;
        }
        // Time-outs 1 and 2 send attention bytes; the third, or any device failure, goes to the
        // box.
        if (timeouts < timeoutsBeforeBox && !deviceFailed) {
            // The attention byte pulls the board out of whatever it was doing; its 0x55
            // answer then stands in for the reply.
            CommError = false;
            m_port->clearReceive();
            note(LinkEvent::Resynchronised);
            sendByte(AttentionByte);
            result = ExchangeFailed;
            continue;
        }
        const Answer answer = askNoReply();
        note(answer == Answer::Cancel ? LinkEvent::AlertCancelled : LinkEvent::AlertRetried);
        if (answer == Answer::Cancel) {
            CommError = true;
            // CommError stays set, so every later exchange returns ExchangeFailed at once until
            // the port is opened again.
            failed(deviceFailed ? Failure::DeviceGone : Failure::NoAnswer);
            return ExchangeFailed;
        }
        // After Retry the count restarts, so the board again gets two resyncs before the next box.
        timeouts = 0;
        CommError = false;
    }
    CommErrorAlert = false;
    return result;
}

void ByteExchange::received(std::uint8_t byte) {
    const Duration at = m_clock.now();
    ++m_stats.bytesReceived;
    m_stats.lastAnswerAt = at;
    if (m_trace) m_trace->traced(at, TraceDirection::Received, byte);
}

Answer ByteExchange::askNoReply() {
    return m_prompter.ask(
        {"Cannot Communicate with Target Board.\r"
         "Verify RS-232 Cable is Connected Between\r"
         "COMM Port and PROG Port.",
         commErrorTitle, Icon::Critical, Buttons::RetryCancel});
}

bool ByteExchange::selectMode(int modeId, int modeByte) {
    m_plcMode = 0;
    Duration deadline = m_clock.now() + modeSelectDeadline;
    // A modeId of 0 returns true at once, since m_plcMode was just set to 0.
    while (m_plcMode != modeId) {
        // After each 2 s without both acknowledgements the user is asked; Retry starts a fresh 2
        // s.
        if (m_clock.now() > deadline) {
            const Answer answer =
                m_prompter.ask({"Cannot Set PLC Mode Within Target Board.", commErrorTitle,
                                Icon::Critical, Buttons::RetryCancel});
            if (answer == Answer::Cancel) {
                CommError = true;
                failed(Failure::ModeRefused);
                OnlineMode = false;
                releaseAndClose();
                return false;
            }
            deadline = m_clock.now() + modeSelectDeadline;
        }
        const int attention = exchange(AttentionByte, true, true);
        // A failed exchange means the link has already failed and any box has been answered, so
        // the select gives up without a box of its own.
        if (attention == ExchangeFailed) return false;
        if (attention != BoardAcknowledge) {
            noteRetry();
            continue;
        }
        const int mode = exchange(modeByte, true);
        if (mode == ExchangeFailed) return false;
        // Only 0x55 in answer to the mode byte sets the mode; any other answer counts a retry and
        // starts again with attention.
        m_plcMode = mode == BoardAcknowledge ? modeId : 0;
        if (m_plcMode == 0) noteRetry();
    }
    return true;
}

void ByteExchange::failed(Failure why, bool told) {
    m_failure = why;
    // failedUntold reports this only while CommError is also set.
    m_failureUntold = !told;
    ++m_failureCount;
}

bool ByteExchange::quietProbe(Duration timeout) {
    if (m_port == nullptr) return false;
    if (m_port->isOpen()) m_port->close();
    // A true result from open() ends the probe with false before anything is counted.
    if (m_port->open()) return false;
    note(LinkEvent::PortOpened);
    m_port->clearReceive();
    m_portBroken = false;
    sendByte(AttentionByte);
    ++m_stats.exchanges;
    const Duration deadline = m_clock.now() + timeout;
    ReadResult read = ReadResult::timedOut();
    // Reads until a byte arrives, the device fails, the first write broke the port or the deadline
    // passes.
    while (!m_portBroken && !read.hasByte() && read.status != ReadResult::Status::Failed &&
           m_clock.now() < deadline) {
        read = m_port->readByte(deadline - m_clock.now());
    }
    if (read.hasByte()) {
        received(read.byte);
    } else {
        note(read.status == ReadResult::Status::Failed || m_portBroken ? LinkEvent::DeviceFailed
                                                                       : LinkEvent::ReplyTimedOut);
    }
    m_port->close();
    note(LinkEvent::PortClosed);
    m_plcMode = 0;
    // Only the acknowledgement counts; any other byte is received and traced but gives false.
    return read.hasByte() && read.byte == BoardAcknowledge;
}

void ByteExchange::releaseAndClose() {
    if (m_port != nullptr && m_port->isOpen()) {
        // The release waits for the board's reply, so a board that does not answer can still raise
        // the no-reply box before the port closes.
        if (!CommError) exchange(AttentionByte, true);
        m_port->close();
        note(LinkEvent::PortClosed);
    }
    m_plcMode = 0;
    OnlineMode = false;
}

}  // namespace varnox::link
