#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "BoardAddress.h"
#include "Clock.h"
#include "CommSettingsFile.h"
#include "EventPump.h"
#include "Prompter.h"
#include "SerialPort.h"
#include "TraceSink.h"

namespace varnox::link {

// The program's one link to the target board: the serial port and its settings file, the
// byte exchange with its time-outs and resynchronisation, the mode select, and typed memory
// access by board address.
//
// Every public board operation refuses to start while another one is in progress (a timer
// can fire while one of the link's message boxes is open): it returns its failure value at
// once without touching the port or the link's state. Busy() tells callers to skip a turn.
class RSComm {
public:
    // The exchange result that marks a failed byte exchange.
    static constexpr int ExchangeFailed = 9999;

    RSComm(std::filesystem::path programFolder, Prompter& prompter, Clock& clock,
           EventPump& events);

    RSComm(const RSComm&) = delete;
    RSComm& operator=(const RSComm&) = delete;

    // Program-wide link state; windows set OnlineMode and then apply it.
    bool OnlineMode = false;
    bool CommError = false;
    bool CommErrorAlert = false;
    int TargetboardType = 0;

    // Configures `CommObj` from the settings file, opens it and probes the board. The port
    // must outlive the link or the next OpenRSComm.
    void OpenRSComm(SerialPort& CommObj);
    // Releases the board and closes the port; reports nothing.
    void CloseRSComm();
    std::filesystem::path CommSettingsFile() const;

    // The cell's value as decimal text; "0" on failure (CommError tells a reported failure).
    std::string RSRead(std::string_view Add);
    // Writes the decimal text `DataValue` into the cell; refused entries are boxed. Callers
    // that only need the board written may ignore the result.
    enum class WriteResult { Written, Refused, Failed };
    WriteResult RSWrite(std::string_view Add, std::string_view DataValue);
    // The same read, with empty text on any failure (an echo mismatch included).
    std::string RawRead(std::string_view Add);

    bool Busy() const { return m_busy; }
    void setTraceSink(TraceSink* sink) { m_trace = sink; }

    // The board mode the link believes in: 0 none, 1 memory read, 2 memory write.
    int plcMode() const { return m_plcMode; }
    bool initFailed() const { return m_initFailed; }

private:
    enum class WriteOutcome { Done, Refused, LinkFailed, Mismatch };

    // Marks one public board operation in progress; a nested one is refused.
    class OperationScope {
    public:
        explicit OperationScope(RSComm& link) : m_link(link), m_entered(!link.m_busy) {
            if (m_entered) m_link.m_busy = true;
        }
        ~OperationScope() {
            if (m_entered) m_link.m_busy = false;
        }
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;
        bool refused() const { return !m_entered; }

    private:
        RSComm& m_link;
        bool m_entered;
    };

    // Byte exchange and mode select.
    int ExchangeByte(int value, bool awaitReply, bool clearFirst = false);
    int awaitReplyByte(Duration sentAt);
    void sendByte(std::uint8_t value);
    Answer askNoReply();
    bool SelectMode(int modeId, int modeByte);

    // Opening and closing.
    void InitializeRSComm(SerialPort& CommObj);
    std::optional<SettingsFault> configurePort(SerialPort& port, const CommSettings& settings);
    void closeLink();

    // Memory access.
    std::optional<std::int64_t> readCell(std::string_view Add);
    std::optional<BoardAddress> cachedOrParsed(std::string_view Add);
    WriteOutcome writeCell(std::string_view Add, std::string_view DataValue);
    std::optional<std::int64_t> entryValue(std::string_view DataValue);
    std::optional<std::basic_string<std::uint8_t>> cellBytes(const BoardAddress& address,
                                                             std::int64_t value);
    std::optional<std::uint8_t> bitCellByte(const BoardAddress& address, std::int64_t value,
                                            WriteOutcome& outcome);
    WriteOutcome sendCellBytes(const BoardAddress& address,
                               const std::basic_string<std::uint8_t>& bytes);
    void entryAlert(std::string_view message);

    std::filesystem::path m_programFolder;
    Prompter& m_prompter;
    Clock& m_clock;
    EventPump& m_events;
    TraceSink* m_trace = nullptr;

    SerialPort* m_port = nullptr;
    int m_plcMode = 0;
    bool m_initFailed = false;
    bool m_busy = false;
    bool m_portBroken = false;

    // The last address read in read mode and its parse; valid only while m_plcMode is 1.
    std::string m_cachedText;
    BoardAddress m_cachedAddress;
};

}  // namespace varnox::link
