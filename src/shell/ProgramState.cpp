/*
 * Holds the program's shared state and turns its setters' changes into signals; changes to the
 * setup document are relayed as workingSetupChanged.
 */
#include "ProgramState.h"

namespace varnox::shell {
namespace {

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

ProgramState::ProgramState() {
    m_document.addObserver([this](core::SetupChange change) {
        // The flag is set before the signal, so a receiver reacting to Replaced already sees
        // SetupReplaced as true.
        if (change == core::SetupChange::Replaced) SetupReplaced = true;
        emit workingSetupChanged(change);
    });
}

QString ProgramState::gFileNamePath() const {
    return pathText(m_document.path());
}

QString ProgramState::gFileNameTitle() const {
    return QString::fromStdString(m_document.title());
}

void ProgramState::setOfflineEditing(bool on) {
    // This setter and the alarm setters return early when the value is unchanged, so their signals
    // fire only on real changes.
    if (OfflineEditing == on) return;
    OfflineEditing = on;
    emit offlineEditingChanged(on);
}

void ProgramState::setSystemMessage(const QString& message) {
    if (SystemMessage == message) return;
    SystemMessage = message;
    emit systemMessageChanged(message);
}

void ProgramState::setFileNameCaption(const QString& caption) {
    // This setter emits even for an unchanged caption, so receivers update the caption on every
    // call.
    gFileNameCaption = caption;
    emit fileNameCaptionChanged(caption);
}

void ProgramState::setAlarmResetVisible(bool visible) {
    if (m_alarmResetVisible == visible) return;
    m_alarmResetVisible = visible;
    emit alarmResetVisibleChanged(visible);
}

void ProgramState::setAlarmFlags(const AlarmFlags& flags) {
    // The arrays are compared whole: one differing flag is enough to store them all and emit once.
    if (m_alarmFlags == flags) return;
    m_alarmFlags = flags;
    emit alarmFlagsChanged(flags);
}

}  // namespace varnox::shell
