#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "BoardIdentity.h"
#include "ByteExchange.h"
#include "CommSettings.h"
#include "IdentityArea.h"
#include "IoEquating.h"
#include "LimitSwitch.h"
#include "MemoryAccess.h"
#include "ProgramMode.h"
#include "WriteObserver.h"

namespace varnox::link {

// The protocol areas as a long operation sees them while it holds the link.
struct HeldLink {
    ByteExchange& exchange;
    MemoryAccess& memory;
    ProgramMode& programMode;
};

// The program's one link to the target board: the serial port, configured from the settings
// its caller gives, and every protocol area on the byte exchange it inherits (memory access by
// board address here; each area in its own file). What the program does with the protocol
// (program transfers, the files of the program folder) is core's.
//
// Every public board operation refuses to start while another one is in progress (a timer
// can fire while one of the link's message boxes is open): it returns its failure value at
// once without touching the port or the link's state. Busy() tells callers to skip a turn.
class RSComm : public ByteExchange {
public:
    using WriteResult = link::WriteResult;

    // `commSettingsFile`: the program's settings file (port and speed).
    RSComm(std::filesystem::path commSettingsFile, Prompter& prompter, Clock& clock);

    int TargetboardType = 0;

    // Configures `CommObj` from the settings `source` (the program's settings file), opens it
    // and probes the board. The port must outlive the link or the next OpenRSComm.
    void OpenRSComm(SerialPort& CommObj, CommSettingsSource& source);
    // The same with the port number and speed given by the caller, taken as they are: the
    // settings file is neither read nor written, so a read-only program folder will do.
    void OpenRSComm(SerialPort& CommObj, const CommSettings& settings);
    // Releases the board and closes the port; reports nothing.
    void CloseRSComm();
    // Whether the board answers on the port the link last opened: the port is opened as it
    // was configured then, the attention byte sent and 0x55 awaited up to `timeout`, without
    // resynchronising or asking anyone, and the port closed again. For watching for a board
    // after the link was lost; OpenRSComm then takes it ONLINE.
    bool probeQuietly(Duration timeout);
    const std::filesystem::path& CommSettingsFile() const { return m_commSettingsFile; }

    // The cell's value, or none and whether the link failed on the way.
    BoardRead readCell(std::string_view Add);
    // The cell's value as decimal text; "0" on failure.
    std::string RSRead(std::string_view Add);
    // Writes the decimal text `DataValue` into the cell; refused entries are boxed. Callers
    // that only need the board written may ignore the result. `knownValue` is what the caller
    // believes the cell holds (the value it shows), for the write observer; empty if unknown.
    WriteResult RSWrite(std::string_view Add, std::string_view DataValue,
                        std::string_view knownValue = {});
    // The same read, with empty text on any failure (an echo mismatch included).
    std::string RawRead(std::string_view Add);
    // The identity area, byte by byte with RawRead while CommError stays clear.
    IdentityArea ReadIdentityArea();

    // The firmware revision (B8159); -1 offline, after a link failure or when the read fails.
    int FirmwareRev();
    // The current fault code (B8176), read whether or not the program is online; 0 on failure.
    int FaultCode();

    // I/O names of the development system and the board addresses they stand for.
    static std::string EquateAdd(std::string_view Var, int TargetBoardIndex) {
        return link::EquateAdd(Var, TargetBoardIndex);
    }
    static bool ValidAdd(std::string_view Var, int TargetBoardIndex) {
        return link::ValidAdd(Var, TargetBoardIndex);
    }
    static std::int64_t Dec2Octal(int DecNum) { return link::Dec2Octal(DecNum); }
    static std::int64_t Octal2Dec(int OctNum) { return link::Octal2Dec(OctNum); }

    // The limit switch's value, or none and whether the link failed on the way.
    BoardRead readLimitSwitch(LimitSwitch::Value value);
    LimitSwitch::ConfigRead readLimitSwitchConfig();
    // The limit switch. Values are decimal text, "-9999" when the read failed.
    std::string PLSScaleFactor();
    std::string PLSOffset();
    std::string PLSPos();
    std::string PLSRpm();
    LimitSwitch::ConfigUpload PLSConfigUpload();
    bool PLSConfigDownload(const LimitSwitch::ConfigDownload& CfgParam, int ScaleFactor);
    bool SetPLSOffset(int Position);
    // The resolver offset written as it is, not worked out from a position.
    bool writePLSOffset(int Offset);
    bool SingleSetpoint(int Chan, int OnSetpoint, int OffSetpoint, bool ClearChan);
    bool PulseTrain(int Chan, int ON_Division, int OFF_Division, int START_Division);
    bool ClearPLSChan(int Chan);
    bool RecallChannel(int Chan);
    int ChannelRecallState() const { return m_limitSwitch.recallState(); }
    int ChannelRecallPos() const { return m_limitSwitch.recallPosition(); }

    // Runs `operation` as one board operation, so every other one is refused until it
    // returns: a program dump lets events run between its records, with the board in program
    // mode. False, without running it, while another operation is in progress.
    bool hold(const std::function<void(HeldLink&)>& operation);

    bool initFailed() const { return m_initFailed; }

    // ---- who writes -------------------------------------------------------------------------
    // The observer told of every write (a cell, a limit-switch command, a long operation's
    // summary); none by default. It must outlive the link or be replaced first.
    void setWriteObserver(WriteObserver* observer) { m_writeObserver = observer; }
    // The window or command writes are made for while no WriteSource says otherwise.
    void setDefaultWriteSource(std::string source) { m_defaultSource = std::move(source); }
    const std::string& writeSource() const;
    // Names the window or command on whose behalf the link writes until the scope ends;
    // scopes nest, the innermost naming the source.
    class WriteSource {
    public:
        WriteSource(RSComm& link, std::string source);
        ~WriteSource();
        WriteSource(const WriteSource&) = delete;
        WriteSource& operator=(const WriteSource&) = delete;

    private:
        RSComm& m_link;
        std::string m_previous;
    };
    // Tells the observer of a write a long operation made on the held link (a program dump
    // reports one summary, not each byte); the source is filled in when empty.
    void noteWrite(BoardWrite write);

private:
    void InitializeRSComm(SerialPort& CommObj, CommSettingsSource& source);
    void configureGiven(SerialPort& CommObj, const CommSettings& settings);
    std::optional<SettingsError> configurePort(SerialPort& port, const CommSettings& settings);
    // Shows the settings box; true when the user gave up (the link then stays offline).
    bool gaveUpOnSettings(const SettingsError& error);
    void openAndProbe(SerialPort& CommObj);

    std::filesystem::path m_commSettingsFile;
    std::string limitSwitchValue(LimitSwitch::Value value);

    bool noteLimitSwitch(std::string target, std::string done, bool succeeded);
    template <typename Command>
    bool limitSwitchCommand(std::string target, std::string what, Command command);

    MemoryAccess m_memory{*this};
    LimitSwitch m_limitSwitch{*this};
    BoardIdentity m_identity{*this, m_memory};
    ProgramMode m_programMode{*this, m_memory};
    bool m_initFailed = false;
    WriteObserver* m_writeObserver = nullptr;
    std::string m_defaultSource;
    std::string m_source;
};

}  // namespace varnox::link
