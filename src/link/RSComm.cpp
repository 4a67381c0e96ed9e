#include "RSComm.h"

#include <utility>

#include "ErrorText.h"

namespace varnox::link {

RSComm::RSComm(std::filesystem::path commSettingsFile, Prompter& prompter, Clock& clock)
    : ByteExchange(prompter, clock), m_commSettingsFile(std::move(commSettingsFile)) {}

// ---- opening and closing --------------------------------------------------------------

std::optional<SettingsError> RSComm::configurePort(SerialPort& port, const CommSettings& settings) {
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
        std::optional<SettingsError> error = source.load(settings);
        if (!error) error = configurePort(CommObj, settings);
        if (!error) {
            attachPort(&CommObj);
            m_initFailed = false;
            return;
        }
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
        if (gaveUpOnSettings(*error)) return;
    }
}

bool RSComm::gaveUpOnSettings(const SettingsError& error) {
    const Answer answer =
        prompter().ask({errorNumberText(error.number, error.description), "RSComm InitializeRSComm",
                        Icon::Critical, Buttons::RetryCancel});
    if (answer != Answer::Cancel) return false;
    OnlineMode = false;
    m_initFailed = true;
    return true;
}

void RSComm::OpenRSComm(SerialPort& CommObj, CommSettingsSource& source) {
    OperationScope scope(*this);
    if (scope.refused()) return;
    InitializeRSComm(CommObj, source);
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
    CommObj.clearReceive();
    forgetMode();
    CommError = false;
    exchange(AttentionByte, true);  // probe: any answer will do
    OnlineMode = !CommError;
}

void RSComm::CloseRSComm() {
    OperationScope scope(*this);
    if (scope.refused()) return;
    releaseAndClose();
}

// ---- memory access ----------------------------------------------------------------------

std::string RSComm::RSRead(std::string_view Add) {
    const std::string value = RawRead(Add);
    return value.empty() ? "0" : value;
}

std::string RSComm::RawRead(std::string_view Add) {
    return readCell(Add).text();
}

// A refused read fails as the operation under way does: during its no-reply box the link
// has failed already.
BoardRead RSComm::readCell(std::string_view Add) {
    OperationScope scope(*this);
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

RSComm::WriteResult RSComm::RSWrite(std::string_view Add, std::string_view DataValue) {
    OperationScope scope(*this);
    if (scope.refused()) return WriteResult::Failed;
    return m_memory.write(Add, DataValue);
}

// ---- limit switch -----------------------------------------------------------------------

BoardRead RSComm::readLimitSwitch(LimitSwitch::Value value) {
    OperationScope scope(*this);
    if (scope.refused()) return {std::nullopt, CommError};
    const int read = m_limitSwitch.read(value);
    if (read == LimitSwitch::ReadFailed) return {std::nullopt, CommError};
    return {read, false};
}

LimitSwitch::ConfigRead RSComm::readLimitSwitchConfig() {
    OperationScope scope(*this);
    if (scope.refused()) return {std::nullopt, CommError};
    const LimitSwitch::ConfigUpload values = m_limitSwitch.configUpload();
    if (CommError) return {std::nullopt, true};
    return {values, false};
}

std::string RSComm::limitSwitchValue(LimitSwitch::Value value) {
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

bool RSComm::PLSConfigDownload(const LimitSwitch::ConfigDownload& CfgParam, int ScaleFactor) {
    OperationScope scope(*this);
    return !scope.refused() && m_limitSwitch.configDownload(CfgParam, ScaleFactor);
}

bool RSComm::SetPLSOffset(int Position) {
    OperationScope scope(*this);
    return !scope.refused() && m_limitSwitch.setOffset(Position);
}

bool RSComm::writePLSOffset(int Offset) {
    OperationScope scope(*this);
    return !scope.refused() && m_limitSwitch.writeOffset(Offset);
}

bool RSComm::SingleSetpoint(int Chan, int OnSetpoint, int OffSetpoint, bool ClearChan) {
    OperationScope scope(*this);
    return !scope.refused() &&
           m_limitSwitch.singleSetpoint(Chan, OnSetpoint, OffSetpoint, ClearChan);
}

bool RSComm::PulseTrain(int Chan, int ON_Division, int OFF_Division, int START_Division) {
    OperationScope scope(*this);
    return !scope.refused() &&
           m_limitSwitch.pulseTrain(Chan, ON_Division, OFF_Division, START_Division);
}

bool RSComm::ClearPLSChan(int Chan) {
    OperationScope scope(*this);
    return !scope.refused() && m_limitSwitch.clearChannel(Chan);
}

bool RSComm::RecallChannel(int Chan) {
    OperationScope scope(*this);
    return !scope.refused() && m_limitSwitch.recallChannel(Chan);
}

// ---- long operations ----------------------------------------------------------------------

bool RSComm::hold(const std::function<void(HeldLink&)>& operation) {
    OperationScope scope(*this);
    if (scope.refused()) return false;
    HeldLink held{*this, m_memory, m_programMode};
    operation(held);
    return true;
}

}  // namespace varnox::link
