/*
 * Owns the serial link to the board and exposes its operations as public calls. Opening takes
 * settings from a source or from the caller and retries on failure until the user cancels. It then
 * opens the port and probes with attention, and OnlineMode follows that probe. Almost every call
 * runs inside an OperationScope and returns a neutral value when the scope refuses; RecallChannel
 * returns false. Writes and limit-switch commands are reported to the write observer under the
 * current write source, which WriteSource sets for a nested stretch of calls.
 */
#include "RSComm.h"

#include <cctype>
#include <utility>

#include "ErrorText.h"

namespace varnox::link {
namespace {

// Addresses are journalled as the board's tables spell them ("W1108", not "w1108").
std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

RSComm::RSComm(std::filesystem::path commSettingsFile, Prompter& prompter, Clock& clock)
    : ByteExchange(prompter, clock), m_commSettingsFile(std::move(commSettingsFile)) {}

// ---- opening and closing --------------------------------------------------------------

std::optional<SettingsError> RSComm::configurePort(SerialPort& port, const CommSettings& settings) {
    // An open port is closed first, so the new number and settings take effect on the next open.
    if (port.isOpen()) port.close();
    for (const auto& fault :
         {port.setPortNumber(settings.port), port.setSettings(settings.speed + ",n,8,1")}) {
        if (fault) return SettingsError{fault->number, fault->description};
    }
    return std::nullopt;
}

void RSComm::InitializeRSComm(SerialPort& CommObj, CommSettingsSource& source) {
    CommSettings settings;
    for (;;) {
        // A load failure skips configuring, and both kinds of failure go the same way below.
        std::optional<SettingsError> error = source.load(settings);
        if (!error) error = configurePort(CommObj, settings);
        if (!error) {
            attachPort(&CommObj);
            m_initFailed = false;
            return;
        }
        // The settings are repaired before the user is asked, so they stay repaired even when the
        // user cancels.
        source.repair(settings);
        if (gaveUpOnSettings(*error)) return;
    }
}

void RSComm::configureGiven(SerialPort& CommObj, const CommSettings& settings) {
    for (;;) {
        const std::optional<SettingsError> error = configurePort(CommObj, settings);
        if (!error) {
            attachPort(&CommObj);
            m_initFailed = false;
            return;
        }
        // Unlike InitializeRSComm, nothing repairs the given settings, so a retry tries the same
        // values again.
        if (gaveUpOnSettings(*error)) return;
    }
}

bool RSComm::gaveUpOnSettings(const SettingsError& error) {
    const Answer answer =
        prompter().ask({errorNumberText(error.number, error.description), "RSComm InitializeRSComm",
                        Icon::Critical, Buttons::RetryCancel});
    // Any answer other than Cancel, including a box that returns Ok, means retry.
    if (answer != Answer::Cancel) return false;
    OnlineMode = false;
    m_initFailed = true;
    return true;
}

void RSComm::OpenRSComm(SerialPort& CommObj, CommSettingsSource& source) {
    OperationScope scope(*this);
    if (scope.refused()) return;
    InitializeRSComm(CommObj, source);
    // m_initFailed is set only by a cancelled settings box or a failed open, and cleared only when
    // a port is attached.
    if (!m_initFailed) openAndProbe(CommObj);
}

void RSComm::OpenRSComm(SerialPort& CommObj, const CommSettings& settings) {
    OperationScope scope(*this);
    if (scope.refused()) return;
    configureGiven(CommObj, settings);
    if (!m_initFailed) openAndProbe(CommObj);
}

void RSComm::openAndProbe(SerialPort& CommObj) {
    if (const auto error = CommObj.open()) {
        prompter().ask({"Error Number = " + std::to_string(error->number) +
                            "\r\nError Source = " + error->source + "\r\n\r\n" + error->description,
                        "Comm Port Error", Icon::Critical, Buttons::Ok});
        CommError = true;
        OnlineMode = false;
        m_initFailed = true;
        return;
    }
    note(LinkEvent::PortOpened);
    CommObj.clearReceive();
    // CommError and the recorded failure are cleared before the probe so that an earlier fault
    // does not mark the new link as down.
    forgetMode();
    CommError = false;
    clearFailure();
    exchange(AttentionByte, true);  // probe: any answer will do
    // OnlineMode is set only from this probe's outcome.
    OnlineMode = !CommError;
}

bool RSComm::probeQuietly(Duration timeout) {
    OperationScope scope(*this);
    return !scope.refused() && quietProbe(timeout);
}

void RSComm::CloseRSComm() {
    OperationScope scope(*this);
    if (scope.refused()) return;
    releaseAndClose();
}

// ---- memory access ----------------------------------------------------------------------

std::string RSComm::RSRead(std::string_view Add) {
    const std::string value = RawRead(Add);
    // An empty value is shown as "0"; RawRead returns it untouched for callers that must tell the
    // two apart.
    return value.empty() ? "0" : value;
}

std::string RSComm::RawRead(std::string_view Add) {
    return readCell(Add).text();
}

// A refused read fails as the operation under way does: during its no-reply box the link
// has failed already.
BoardRead RSComm::readCell(std::string_view Add) {
    OperationScope scope(*this);
    // No value is read, and the failure flag mirrors CommError as it stands.
    if (scope.refused()) return {std::nullopt, CommError};
    return m_memory.readCell(Add);
}

IdentityArea RSComm::ReadIdentityArea() {
    OperationScope scope(*this);
    if (scope.refused()) return {};
    return readIdentityArea(m_memory, *this);
}

int RSComm::FirmwareRev() {
    OperationScope scope(*this);
    if (scope.refused()) return BoardIdentity::noRevision;
    return m_identity.firmwareRevision();
}

int RSComm::FaultCode() {
    OperationScope scope(*this);
    if (scope.refused()) return 0;
    return m_identity.faultCode();
}

RSComm::WriteResult RSComm::RSWrite(std::string_view Add, std::string_view DataValue,
                                    std::string_view knownValue) {
    // Failed stays the result when the scope refuses, so the observer still hears of the attempt.
    WriteResult result = WriteResult::Failed;
    {
        OperationScope scope(*this);
        if (!scope.refused()) result = m_memory.write(Add, DataValue);
    }
    // The scope has closed by the time the observer is told.
    const char* outcome = result == WriteResult::Written   ? "written"
                          : result == WriteResult::Refused ? "refused"
                                                           : "failed";
    // The source is left empty here so that noteWrite fills in the current write source.
    noteWrite({{}, upperCase(Add), std::string(knownValue), std::string(DataValue), outcome});
    return result;
}

// ---- limit switch -----------------------------------------------------------------------

BoardRead RSComm::readLimitSwitch(LimitSwitch::Value value) {
    OperationScope scope(*this);
    if (scope.refused()) return {std::nullopt, CommError};
    const int read = m_limitSwitch.read(value);
    // The limit-switch reader reports failure with the ReadFailed number, which becomes no value
    // here.
    if (read == LimitSwitch::ReadFailed) return {std::nullopt, CommError};
    return {read, false};
}

LimitSwitch::ConfigRead RSComm::readLimitSwitchConfig() {
    OperationScope scope(*this);
    if (scope.refused()) return {std::nullopt, CommError};
    const LimitSwitch::ConfigUpload values = m_limitSwitch.configUpload();
    // The upload returns values even on failure, so CommError decides whether they are kept.
    if (CommError) return {std::nullopt, true};
    return {values, false};
}

std::string RSComm::limitSwitchValue(LimitSwitch::Value value) {
    // A failed or refused read gives the text of ReadFailed itself.
    return std::to_string(readLimitSwitch(value).value.value_or(LimitSwitch::ReadFailed));
}

std::string RSComm::PLSScaleFactor() {
    return limitSwitchValue(LimitSwitch::Value::ScaleFactor);
}
std::string RSComm::PLSOffset() {
    return limitSwitchValue(LimitSwitch::Value::Offset);
}
std::string RSComm::PLSPos() {
    return limitSwitchValue(LimitSwitch::Value::Position);
}
std::string RSComm::PLSRpm() {
    return limitSwitchValue(LimitSwitch::Value::Speed);
}

LimitSwitch::ConfigUpload RSComm::PLSConfigUpload() {
    OperationScope scope(*this);
    if (scope.refused()) return {};
    return m_limitSwitch.configUpload();
}

// Runs one limit-switch command as a board operation and tells the write observer of it.
template <typename Command>
bool RSComm::limitSwitchCommand(std::string target, std::string what, Command command) {
    bool done = false;
    {
        OperationScope scope(*this);
        // A refused scope short-circuits the &&, so the command never runs and is reported as
        // failed.
        done = !scope.refused() && command();
    }
    return noteLimitSwitch(std::move(target), std::move(what), done);
}

bool RSComm::PLSConfigDownload(const LimitSwitch::ConfigDownload& CfgParam, int ScaleFactor) {
    std::string bytes;
    // Values are joined by single spaces: {1, 2, 3} with scale factor 10 reports "scale factor 10,
    // bytes 1 2 3".
    for (const int value : CfgParam) bytes += (bytes.empty() ? "" : " ") + std::to_string(value);
    return limitSwitchCommand("PLS configuration",
                              "scale factor " + std::to_string(ScaleFactor) + ", bytes " + bytes,
                              [&] { return m_limitSwitch.configDownload(CfgParam, ScaleFactor); });
}

bool RSComm::SetPLSOffset(int Position) {
    return limitSwitchCommand("PLS offset", "position now " + std::to_string(Position),
                              [&] { return m_limitSwitch.setOffset(Position); });
}

bool RSComm::writePLSOffset(int Offset) {
    return limitSwitchCommand("PLS offset", "offset " + std::to_string(Offset),
                              [&] { return m_limitSwitch.writeOffset(Offset); });
}

bool RSComm::SingleSetpoint(int Chan, int OnSetpoint, int OffSetpoint, bool ClearChan) {
    return limitSwitchCommand(
        "PLS channel " + std::to_string(Chan),
        std::string(ClearChan ? "cleared, then " : "") + "single setpoint ON " +
            std::to_string(OnSetpoint) + " OFF " + std::to_string(OffSetpoint),
        [&] { return m_limitSwitch.singleSetpoint(Chan, OnSetpoint, OffSetpoint, ClearChan); });
}

bool RSComm::PulseTrain(int Chan, int ON_Division, int OFF_Division, int START_Division) {
    return limitSwitchCommand(
        "PLS channel " + std::to_string(Chan),
        "pulse train ON " + std::to_string(ON_Division) + " OFF " + std::to_string(OFF_Division) +
            " divisions from " + std::to_string(START_Division),
        [&] { return m_limitSwitch.pulseTrain(Chan, ON_Division, OFF_Division, START_Division); });
}

bool RSComm::ClearPLSChan(int Chan) {
    return limitSwitchCommand("PLS channel " + std::to_string(Chan), "cleared",
                              [&] { return m_limitSwitch.clearChannel(Chan); });
}

bool RSComm::RecallChannel(int Chan) {
    OperationScope scope(*this);
    // Unlike the other channel commands, this one is not reported to the write observer.
    return !scope.refused() && m_limitSwitch.recallChannel(Chan);
}

// ---- long operations ----------------------------------------------------------------------

bool RSComm::hold(const std::function<void(HeldLink&)>& operation) {
    OperationScope scope(*this);
    // The result only says whether the operation ran; any failure inside it has to be read from
    // the link by the operation itself.
    if (scope.refused()) return false;
    HeldLink held{*this, m_memory, m_programMode};
    operation(held);
    return true;
}

// ---- who writes -------------------------------------------------------------------------

const std::string& RSComm::writeSource() const {
    // An empty source set by WriteSource falls back to the default source.
    return m_source.empty() ? m_defaultSource : m_source;
}

RSComm::WriteSource::WriteSource(RSComm& link, std::string source)
    : m_link(link), m_previous(std::exchange(link.m_source, std::move(source))) {}

RSComm::WriteSource::~WriteSource() {
    m_link.m_source = std::move(m_previous);
}

void RSComm::noteWrite(BoardWrite write) {
    // Without an observer nothing is composed or reported.
    if (!m_writeObserver) return;
    if (write.source.empty()) write.source = writeSource();
    m_writeObserver->boardWritten(write);
}

bool RSComm::noteLimitSwitch(std::string target, std::string done, bool succeeded) {
    // The success flag is passed through so that callers can return it directly.
    noteWrite({{}, std::move(target), {}, std::move(done), succeeded ? "written" : "failed"});
    return succeeded;
}

}  // namespace varnox::link
