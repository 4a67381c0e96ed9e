/*
 * Runs the set-up document's file commands and the boxes around them. New and Open first pass
 * settleUnsavedChanges, which asks the save question and may run FileSave. Open goes dialog, read,
 * version question, then accept or decline, and starts over when the user answers No to the
 * version question. Save and Save As update the caption on success and give the event loop a turn.
 * m_lastSaveFailed tells a failed write apart from a cancelled Save As, so the save question can
 * stop the command only in the first case.
 */
#include "SetupFileCommands.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include "widgets/NumberText.h"

namespace varnox::shell {
namespace {

const char* const crlf = "\r\n";
// Description and pattern pairs separated by bars, shared by the Open and Save As dialogs.
const char* const setupFilter = "Setup Files(*.sdt)|*.sdt|";

std::string shownPath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

// The Open dialog starts at the current file's path and accepts only a file that exists.
widgets::FileDialogRequest openRequest(const QString& initialName) {
    widgets::FileDialogRequest request;
    request.kind = widgets::FileDialogRequest::Kind::Open;
    request.filter = setupFilter;
    request.filterIndex = 1;
    request.initialName = initialName.toStdString();
    request.fileMustExist = true;
    request.hideReadOnly = true;
    return request;
}

widgets::FileDialogRequest saveAsRequest() {
    widgets::FileDialogRequest request;
    request.kind = widgets::FileDialogRequest::Kind::Save;
    request.filter = setupFilter;
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.hideReadOnly = true;
    return request;
}

}  // namespace

SetupFileCommands::SetupFileCommands(ProgramState& state, link::Prompter& prompter,
                                     widgets::FileDialogs& dialogs, link::EventPump& events,
                                     std::filesystem::path documentsFolder)
    : m_state(state),
      m_prompter(prompter),
      m_dialogs(dialogs),
      m_events(events),
      m_documentsFolder(std::move(documentsFolder)) {}

void SetupFileCommands::initialise() {
    m_state.document().startIn(m_documentsFolder);
}

// Nothing comes back when the record is unmodified; settleUnsavedChanges then lets the command go
// on without a question.
std::optional<link::Answer> SetupFileCommands::ConfirmSaveChanges() {
    if (!m_state.document().isModified()) return std::nullopt;
    return m_prompter.ask(
        {"Save Changes to File?", "VARNOX", link::Icon::Warning, link::Buttons::YesNoCancel});
}

// Traced: no question or No gives true; Cancel gives false; Yes gives true when the save wrote the
// file or Save As was cancelled (flag still false), and false when the write failed.
bool SetupFileCommands::settleUnsavedChanges() {
    const auto answer = ConfirmSaveChanges();
    if (answer == link::Answer::Cancel) return false;
    // A cancelled Save As goes on; a save that failed does not, or the changes the user
    // wanted kept would be replaced.
    if (answer == link::Answer::Yes) return FileSave() || !m_lastSaveFailed;
    return true;
}

void SetupFileCommands::FileNew() {
    if (!settleUnsavedChanges()) return;
    m_state.document().newSetup();
    showFileNameCaption();
}

void SetupFileCommands::FileOpen() {
    // No to the version question starts over, save question included.
    for (;;) {
        if (!settleUnsavedChanges()) return;
        const auto chosen = m_dialogs.show(openRequest(m_state.gFileNamePath()));
        if (!chosen) return;
        const auto verdict = readOpenedSetup(*chosen);
        if (verdict == Verdict::Unreadable) return;
        // gUploadNOW is stamped once the file has been read, before the version question,
        // whichever answer follows.
        m_state.gUploadNOW = widgets::generalDate(QDateTime::currentDateTime());
        const VersionAnswer answer = askAboutVersion(verdict);
        if (answer == VersionAnswer::OpenAgain) continue;
        if (answer == VersionAnswer::Accept) {
            acceptOpenedSetup(*chosen);
        } else {
            // Cancel, or any answer other than Yes and No, declines the file that was read.
            m_state.document().declineOpened();
        }
        return;
    }
}

SetupFileCommands::Verdict SetupFileCommands::readOpenedSetup(
    const widgets::FileDialogResult& chosen) {
    // open yields a verdict and, for Unreadable, the error text shown below.
    const auto read = m_state.document().open(chosen.path);
    if (read.verdict != Verdict::Unreadable) return read.verdict;
    // Refusing the file without a word would look as if the command did nothing.
    m_prompter.ask({"Cannot open the set-up file " +
                        shownPath(QString::fromStdString(chosen.path)) + "." + crlf + crlf +
                        read.error,
                    "VARNOX", link::Icon::Warning, link::Buttons::Ok});
    return Verdict::Unreadable;
}

SetupFileCommands::VersionAnswer SetupFileCommands::askAboutVersion(Verdict verdict) {
    // A file of the same version is accepted without a question.
    if (verdict == Verdict::SameVersion) return VersionAnswer::Accept;
    const std::string& tag = m_state.document().OpenedSetup().VersionTag;
    // The tag's characters are 8-bit; the box takes UTF-8.
    const std::string shownTag =
        QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size())).toStdString();
    const std::string text = "File created by set-up program version: " + shownTag + crlf +
                             "Data tables may not be properly aligned." + crlf + crlf +
                             "Do you wish to continue?";
    // The default branch covers Cancel and every other answer, so anything but Yes or No rejects
    // the file.
    switch (m_prompter.ask({text, "VARNOX", link::Icon::Information, link::Buttons::YesNoCancel})) {
        case link::Answer::Yes:
            return VersionAnswer::Accept;
        case link::Answer::No:
            return VersionAnswer::OpenAgain;
        default:
            return VersionAnswer::Reject;
    }
}

void SetupFileCommands::acceptOpenedSetup(const widgets::FileDialogResult& chosen) {
    m_state.document().acceptOpened(chosen.path, chosen.title);
    showFileNameCaption();
}

void SetupFileCommands::showFileNameCaption() {
    m_state.setFileNameCaption(QString::fromStdString(m_state.document().caption()));
}

bool SetupFileCommands::FileSave() {
    // Cleared first so a failure from an earlier save cannot stop a later command.
    m_lastSaveFailed = false;
    // An untitled set-up has no path to write to, so Save becomes Save As, which clears the flag
    // again.
    if (m_state.SetupUntitled()) return FileSaveAs();
    std::string error;
    if (!m_state.document().save(error)) return reportFailedSave(m_state.gFileNamePath(), error);
    showFileNameCaption();
    m_events.letEventsRun();
    return true;
}

// Nothing is written when the save fails, so the set-up keeps the name it had; a later Save
// must not go to a file the caption does not show.
bool SetupFileCommands::FileSaveAs() {
    m_lastSaveFailed = false;
    const auto chosen = m_dialogs.show(saveAsRequest());
    // A cancelled dialog returns false with the flag still false, which settleUnsavedChanges
    // treats as permission to go on.
    if (!chosen) return false;
    std::string error;
    if (!m_state.document().saveAs(chosen->path, chosen->title, error)) {
        return reportFailedSave(QString::fromStdString(chosen->path), error);
    }
    showFileNameCaption();
    m_events.letEventsRun();
    return true;
}

// Always returns false, so the save methods can return its result directly.
bool SetupFileCommands::reportFailedSave(const QString& path, const std::string& error) {
    m_lastSaveFailed = true;
    m_prompter.ask({"Cannot save the set-up file " + shownPath(path) + "." + crlf + crlf + error +
                        crlf + crlf + "The set-up has not been saved.",
                    "VARNOX", link::Icon::Critical, link::Buttons::Ok});
    return false;
}

}  // namespace varnox::shell
