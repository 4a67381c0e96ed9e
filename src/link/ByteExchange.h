#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "Clock.h"
#include "LinkStatistics.h"
#include "Prompter.h"
#include "SerialPort.h"
#include "TraceSink.h"

namespace varnox::link {

// The byte exchange with the board, which every protocol area of the link rides on: one
// byte out, its echo or answer back, with the time-outs, the resynchronisation and the
// no-reply box; the mode select; the flags the whole program reads; and the guard that
// refuses a board operation while another one waits in a box.
class ByteExchange {
public:
    // Why the link last failed for good (the failure the user was told of, or would have
    // been): reset when the port opens again.
    enum class Failure {
        None,
        // The port reported its device gone or broken (a USB adapter pulled out).
        DeviceGone,
        // The board stopped answering and the user gave up waiting (a cable pulled, the
        // board switched off).
        NoAnswer,
        // The board answered but would not take a mode, and the user gave up.
        ModeRefused,
    };

    // The exchange result that marks a failed byte exchange.
    static constexpr int ExchangeFailed = 9999;
    static constexpr std::uint8_t AttentionByte = 0xFF;
    static constexpr std::uint8_t BoardAcknowledge = 0x55;

    ByteExchange(Prompter& prompter, Clock& clock);
    ByteExchange(const ByteExchange&) = delete;
    ByteExchange& operator=(const ByteExchange&) = delete;

    // Program-wide link state; windows set OnlineMode and then apply it.
    bool OnlineMode = false;
    bool CommError = false;
    bool CommErrorAlert = false;

    // Sends one byte and, when asked, waits for the board's reply byte; ExchangeFailed when
    // the port is closed, the link has failed, or the user gave up waiting.
    int exchange(int value, bool awaitReply, bool clearFirst = false);
    // Sends the bytes with one write, awaiting no reply (a program record, which the board
    // answers only at its end); nothing after a link failure.
    void send(std::span<const std::uint8_t> bytes);
    // Waits up to `timeout` for one byte the board sends of its own accord (the sum that
    // answers a program record): no resynchronisation, no box. Nothing when none came or the
    // link has failed.
    std::optional<std::uint8_t> awaitByte(Duration timeout);
    // Attention, then the mode byte, until the board acknowledges both; false when the
    // link failed or the user cancelled the mode box (the port is then closed).
    bool selectMode(int modeId, int modeByte);

    // Why the link last failed; None while it works or when it failed otherwise.
    Failure failure() const { return m_failure; }
    // How many failures with a cause the link has had: a caller that looks now and then
    // tells a new failure from one it has seen.
    std::uint64_t failureCount() const { return m_failureCount; }
    // The link failed and nobody was told (a vanished device with asking off): a caller
    // asks nothing more of the user about it (a cable box would mislead).
    bool failedUntold() const { return CommError && m_failureUntold; }
    // Whether a device that has gone away raises the no-reply box (true, the default) or
    // fails the link at once without one, for a caller that reconnects by itself: retrying
    // a vanished device is useless.
    void setAskOnDeviceLoss(bool ask) { m_askOnDeviceLoss = ask; }
    bool asksOnDeviceLoss() const { return m_askOnDeviceLoss; }

    // The board mode the link believes in: 0 none, 1 memory read, 2 memory write.
    int plcMode() const { return m_plcMode; }
    // The board's mode is in doubt: the next operation selects its mode afresh.
    void forgetMode() { m_plcMode = 0; }

    bool Busy() const { return m_busy; }
    // How many reply time-outs have raised CommErrorAlert so far: a caller that only looks
    // between board operations sees by the count that an alert came and went.
    std::uint64_t alertCount() const { return m_alerts; }
    // Observers of every byte and link event; several may listen at once.
    void addTraceSink(TraceSink* sink);
    void removeTraceSink(TraceSink* sink);

    const LinkStatistics& statistics() const { return m_stats; }
    void resetStatistics();
    // The protocol areas report what only they can see: an echo that differs from the byte
    // sent, and an operation tried again.
    void noteWrongEcho();
    void noteRetry();
    // Memory access tells the observers which cell its next byte accesses are for; nothing
    // is built when nobody listens.
    void noteAccess(CellAccess::Way way, std::string_view text, const BoardAddress& address) {
        if (m_trace) m_trace->accessing(m_clock.now(), {way, text, address});
    }

    Prompter& prompter() { return m_prompter; }
    Clock& clock() { return m_clock; }

    // Marks one public board operation in progress; a nested one is refused.
    class OperationScope {
    public:
        explicit OperationScope(ByteExchange& link) : m_link(link), m_entered(!link.m_busy) {
            if (m_entered) m_link.m_busy = true;
        }
        ~OperationScope() {
            if (m_entered) m_link.m_busy = false;
        }
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;
        bool refused() const { return !m_entered; }

    private:
        ByteExchange& m_link;
        bool m_entered;
    };

protected:
    void attachPort(SerialPort* port) { m_port = port; }
    // Releases the board with an attention byte (unless the link has failed) and closes
    // the port; the program is then OFFLINE.
    void releaseAndClose();
    // Counts the event and tells the observers.
    void note(LinkEvent event);
    // Opens the attached port as it was last configured, sends the attention byte and waits
    // up to `timeout` for the board's 0x55, with no resynchronisation and no box; the port is
    // closed again. Counted in the statistics. The link's flags are left as they were.
    bool quietProbe(Duration timeout);
    void failed(Failure why, bool told = true);
    void clearFailure() {
        m_failure = Failure::None;
        m_failureUntold = false;
    }

private:
    int awaitReplyByte(Duration sentAt);
    void sendByte(std::uint8_t value);
    void received(std::uint8_t byte);
    Answer askNoReply();

    Prompter& m_prompter;
    Clock& m_clock;
    // Points at m_sinks while anyone listens, so the byte path tests one pointer.
    TraceSink* m_trace = nullptr;
    TraceFanOut m_sinks;
    LinkStatistics m_stats;
    SerialPort* m_port = nullptr;
    int m_plcMode = 0;
    bool m_busy = false;
    bool m_portBroken = false;
    bool m_askOnDeviceLoss = true;
    Failure m_failure = Failure::None;
    bool m_failureUntold = false;
    std::uint64_t m_failureCount = 0;
    std::uint64_t m_alerts = 0;
};

}  // namespace varnox::link
