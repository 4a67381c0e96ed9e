#include "SetupFileCommands.h"

namespace varnox::shell {

SetupFileCommands::SetupFileCommands(ProgramState& state, link::Prompter& prompter,
                                     link::FileDialogs& dialogs, link::EventPump& events,
                                     std::filesystem::path programFolder)
    : m_state(state),
      m_prompter(prompter),
      m_dialogs(dialogs),
      m_events(events),
      m_programFolder(std::move(programFolder)) {}

void SetupFileCommands::initialise() {}
std::optional<link::Answer> SetupFileCommands::ConfirmSaveChanges() {
    return std::nullopt;
}
void SetupFileCommands::FileNew() {
    m_state.setFileNameCaption("[unnamed]");
}
void SetupFileCommands::FileOpen() {}
bool SetupFileCommands::FileSave() {
    return false;
}
bool SetupFileCommands::FileSaveAs() {
    return false;
}
void SetupFileCommands::ApplyOpenedSetup() {}

}  // namespace varnox::shell
