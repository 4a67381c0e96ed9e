#include "RSComm.h"
#include "ProgramFolder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace varnox::link {
namespace {

using std::chrono::seconds;

constexpr std::uint8_t attentionByte = 0xFF;
constexpr std::uint8_t boardAcknowledge = 0x55;
constexpr Duration firstReplyTimeout = seconds(1);
constexpr Duration laterReplyTimeout = seconds(2);
constexpr Duration modeSelectDeadline = seconds(2);
constexpr int timeoutsBeforeBox = 3;

const std::string commErrorTitle = "WARNING - Communication Error!";

std::string errorNumberText(int number) {
    return "Error Number = " + std::to_string(number);
}

}  // namespace

RSComm::RSComm(std::filesystem::path programFolder, Prompter& prompter, Clock& clock,
               EventPump& events)
    : m_programFolder(std::move(programFolder)),
      m_prompter(prompter),
      m_clock(clock),
      m_events(events) {}

std::filesystem::path RSComm::CommSettingsFile() const {
    return supportFolder(m_programFolder) / "RSPort.cfg";
}

// ---- byte exchange -------------------------------------------------------------------

void RSComm::sendByte(std::uint8_t value) {
    const std::array<std::uint8_t, 1> bytes{value};
    if (!m_port->write(bytes)) m_portBroken = true;
    if (m_trace) m_trace->traced(m_clock.now(), TraceDirection::Sent, value);
}

int RSComm::ExchangeByte(int value, bool awaitReply, bool clearFirst) {
    if (CommError) return ExchangeFailed;
    if (m_port == nullptr || !m_port->isOpen()) {
        m_plcMode = 0;
        CommError = true;
        return ExchangeFailed;
    }
    if (clearFirst) m_port->clearReceive();
    m_portBroken = false;
    sendByte(static_cast<std::uint8_t>(value));
    const Duration sentAt = m_clock.now();
    CommErrorAlert = false;
    if (!awaitReply) return 0;
    return awaitReplyByte(sentAt);
}

// Waits for the reply: 1 s, then two resynchronisation bytes 2 s apart, then the user is
// asked. A device that has gone away (a USB adapter pulled out) goes straight to the box.
int RSComm::awaitReplyByte(Duration sentAt) {
    Duration deadline = sentAt + firstReplyTimeout;
    int timeouts = 0;
    int result = ExchangeFailed;
    for (;;) {
        const Duration remaining = deadline - m_clock.now();
        const ReadResult read =
            m_portBroken
                ? ReadResult::failed()
                : m_port->readByte(remaining > Duration::zero() ? remaining : Duration::zero());
        if (read.hasByte()) {
            if (m_trace) m_trace->traced(m_clock.now(), TraceDirection::Received, read.byte);
            result = read.byte;
            break;
        }
        const bool deviceFailed = read.status == ReadResult::Status::Failed;
        if (!deviceFailed && m_clock.now() < deadline) continue;

        m_plcMode = 0;
        CommError = true;
        CommErrorAlert = true;
        ++timeouts;
        // Counted from when the time-out is handled, so that after a box left open for long
        // the first time-out falls at once but the board still gets 2 s to answer the next.
        deadline = std::max(deadline, m_clock.now()) + laterReplyTimeout;
        if (timeouts < timeoutsBeforeBox && !deviceFailed) {
            // The attention byte pulls the board out of whatever it was doing; its 0x55
            // answer then stands in for the reply.
            CommError = false;
            m_port->clearReceive();
            sendByte(attentionByte);
            result = ExchangeFailed;
            continue;
        }
        if (askNoReply() == Answer::Cancel) {
            CommError = true;
            return ExchangeFailed;
        }
        timeouts = 0;
        CommError = false;
    }
    CommErrorAlert = false;
    return result;
}

Answer RSComm::askNoReply() {
    return m_prompter.ask(
        {"Cannot Communicate with Target Board.\r"
         "Verify RS-232 Cable is Connected Between\r"
         "COMM Port and PROG Port.",
         commErrorTitle, Icon::Critical, Buttons::RetryCancel});
}

bool RSComm::SelectMode(int modeId, int modeByte) {
    m_plcMode = 0;
    Duration deadline = m_clock.now() + modeSelectDeadline;
    while (m_plcMode != modeId) {
        if (m_clock.now() > deadline) {
            const Answer answer =
                m_prompter.ask({"Cannot Set PLC Mode Within Target Board.", commErrorTitle,
                                Icon::Critical, Buttons::RetryCancel});
            if (answer == Answer::Cancel) {
                CommError = true;
                OnlineMode = false;
                closeLink();
                return false;
            }
            deadline = m_clock.now() + modeSelectDeadline;
        }
        const int attention = ExchangeByte(attentionByte, true, true);
        if (attention == ExchangeFailed) return false;
        if (attention != boardAcknowledge) continue;
        const int mode = ExchangeByte(modeByte, true);
        if (mode == ExchangeFailed) return false;
        m_plcMode = mode == boardAcknowledge ? modeId : 0;
    }
    return true;
}

// ---- opening and closing --------------------------------------------------------------

std::optional<SettingsFault> RSComm::configurePort(SerialPort& port, const CommSettings& settings) {
    if (port.isOpen()) port.close();
    for (const auto& fault :
         {port.setPortNumber(settings.port), port.setSettings(settings.speed + ",n,8,1")}) {
        if (fault) return SettingsFault{fault->number, fault->description};
    }
    return std::nullopt;
}

void RSComm::InitializeRSComm(SerialPort& CommObj) {
    CommSettings settings;
    for (;;) {
        const std::filesystem::path file = CommSettingsFile();
        std::optional<SettingsFault> fault = loadCommSettings(file, settings);
        if (!fault) {
            // Corrected in memory only: a good file keeps what it held.
            settings = clampedCommSettings(settings);
            fault = configurePort(CommObj, settings);
        }
        if (!fault) {
            m_port = &CommObj;
            m_initFailed = false;
            return;
        }
        // Writing back what was gathered repairs a damaged file for the Retry.
        saveCommSettings(file, settings);
        const Answer answer =
            m_prompter.ask({errorNumberText(fault->number) + "\r\n\r\n" + fault->description,
                            "RSComm InitializeRSComm", Icon::Critical, Buttons::RetryCancel});
        if (answer == Answer::Cancel) {
            OnlineMode = false;
            m_initFailed = true;
            return;
        }
    }
}

void RSComm::OpenRSComm(SerialPort& CommObj) {
    OperationScope scope(*this);
    if (scope.refused()) return;
    InitializeRSComm(CommObj);
    if (m_initFailed) return;
    if (const auto error = CommObj.open()) {
        m_prompter.ask({errorNumberText(error->number) + "\r\nError Source = " + error->source +
                            "\r\n\r\n" + error->description,
                        "Comm Port Error", Icon::Critical, Buttons::Ok});
        CommError = true;
        OnlineMode = false;
        m_initFailed = true;
        return;
    }
    CommObj.clearReceive();
    m_plcMode = 0;
    CommError = false;
    ExchangeByte(attentionByte, true);  // probe: any answer will do
    OnlineMode = !CommError;
}

void RSComm::closeLink() {
    if (m_port != nullptr && m_port->isOpen()) {
        if (!CommError) ExchangeByte(attentionByte, true);  // releases the board
        m_port->close();
    }
    m_plcMode = 0;
    OnlineMode = false;
}

void RSComm::CloseRSComm() {
    OperationScope scope(*this);
    if (scope.refused()) return;
    closeLink();
}

}  // namespace varnox::link
