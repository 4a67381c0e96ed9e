#include "ProgramState.h"

namespace varnox::shell {

void ProgramState::setOfflineEditing(bool on) {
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
    gFileNameCaption = caption;
    emit fileNameCaptionChanged(caption);
}

void ProgramState::setAlarmResetVisible(bool visible) {
    if (m_alarmResetVisible == visible) return;
    m_alarmResetVisible = visible;
    emit alarmResetVisibleChanged(visible);
}

void ProgramState::announceSetupReplaced() {
    SetupReplaced = true;
    emit setupReplaced();
    announceWorkingSetupChanged();
}

void ProgramState::announceWorkingSetupChanged() {
    emit workingSetupChanged();
}

}  // namespace varnox::shell
