#pragma once

#include <filesystem>
#include <optional>

#include "ProgramState.h"
#include "link/EventPump.h"
#include "link/Prompter.h"
#include "widgets/FileDialogs.h"

namespace varnox::shell {

// File > New, Open, Save and Save As on the set-up document: the dialogs and boxes around
// it, the unsaved-changes question that guards New, Open and Exit, and the file part of the
// main window's caption (through ProgramState::setFileNameCaption).
class SetupFileCommands {
public:
    SetupFileCommands(ProgramState& state, link::Prompter& prompter, widgets::FileDialogs& dialogs,
                      link::EventPump& events, std::filesystem::path documentsFolder);

    // Start-up: the Open dialog first lists the program folder's *.sdt files.
    void initialise();

    // "Save Changes to File?" when the working record differs from the saved one; nothing
    // when it does not (no question asked).
    std::optional<link::Answer> ConfirmSaveChanges();

    void FileNew();
    void FileOpen();
    // Returns whether the record was written (false also when the user cancelled Save As).
    bool FileSave();
    bool FileSaveAs();

    // Runs the save question; false when the user chose Cancel or the save they asked for
    // failed, so that their changes are not thrown away.
    bool settleUnsavedChanges();

private:
    enum class VersionAnswer { Accept, OpenAgain, Reject };
    using Verdict = core::SetupDocument::OpenResult::Verdict;

    // Reads the chosen file into OpenedSetup; Unreadable (the user told why) when it cannot.
    Verdict readOpenedSetup(const widgets::FileDialogResult& chosen);
    VersionAnswer askAboutVersion(Verdict verdict);
    void acceptOpenedSetup(const widgets::FileDialogResult& chosen);
    void showFileNameCaption();
    // Tells the user the file at `path` was not written; always false.
    bool reportFailedSave(const QString& path, const std::string& error);

    ProgramState& m_state;
    link::Prompter& m_prompter;
    widgets::FileDialogs& m_dialogs;
    link::EventPump& m_events;
    std::filesystem::path m_documentsFolder;
    // The last Save or Save As could not write the file (the user has been told); the
    // working record still counts as unsaved.
    bool m_lastSaveFailed = false;
};

}  // namespace varnox::shell
