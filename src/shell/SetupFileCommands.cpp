#include "SetupFileCommands.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include "NumberText.h"
#include "core/FileNameCaption.h"
#include "core/SetupFile.h"

namespace varnox::shell {
namespace {

const char* const crlf = "\r\n";
const char* const setupFilter = "Setup Files(*.sdt)|*.sdt|";

QString fileNameCaption(const QString& title) {
    return QString::fromStdString(core::fileNameCaption(title.toStdString()));
}

std::string shownPath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

shell::FileDialogRequest openRequest(const QString& initialName) {
    shell::FileDialogRequest request;
    request.kind = shell::FileDialogRequest::Kind::Open;
    request.filter = setupFilter;
    request.filterIndex = 1;
    request.initialName = initialName.toStdString();
    request.fileMustExist = true;
    request.hideReadOnly = true;
    return request;
}

shell::FileDialogRequest saveAsRequest() {
    shell::FileDialogRequest request;
    request.kind = shell::FileDialogRequest::Kind::Save;
    request.filter = setupFilter;
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.hideReadOnly = true;
    return request;
}

}  // namespace

SetupFileCommands::SetupFileCommands(ProgramState& state, link::Prompter& prompter,
                                     shell::FileDialogs& dialogs, link::EventPump& events,
                                     std::filesystem::path programFolder)
    : m_state(state),
      m_prompter(prompter),
      m_dialogs(dialogs),
      m_events(events),
      m_programFolder(std::move(programFolder)) {}

void SetupFileCommands::initialise() {
    m_state.gFileNamePath = QString::fromStdU16String((m_programFolder / "*.sdt").u16string());
}

std::optional<link::Answer> SetupFileCommands::ConfirmSaveChanges() {
    if (!core::setupChanged(m_state.CurrentSetup, m_state.SavedSetup)) return std::nullopt;
    return m_prompter.ask(
        {"Save Changes to File?", "VARNOX", link::Icon::Warning, link::Buttons::YesNoCancel});
}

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
    m_state.CurrentSetup = m_state.DefaultSetup;
    m_state.SavedSetup = m_state.CurrentSetup;
    m_state.SetupUntitled = true;
    m_state.announceSetupReplaced();
    m_state.setFileNameCaption(QString::fromUtf8(core::UntitledCaption));
}

void SetupFileCommands::FileOpen() {
    // No to the version question starts over, save question included.
    for (;;) {
        if (!settleUnsavedChanges()) return;
        const auto chosen = m_dialogs.show(openRequest(m_state.gFileNamePath));
        if (!chosen || !readOpenedSetup(*chosen)) return;
        m_state.gUploadNOW = generalDate(QDateTime::currentDateTime());
        const VersionAnswer answer = askAboutVersion();
        if (answer == VersionAnswer::OpenAgain) continue;
        if (answer == VersionAnswer::Accept) acceptOpenedSetup(*chosen);
        m_state.announceSetupReplaced();
        return;
    }
}

bool SetupFileCommands::readOpenedSetup(const shell::FileDialogResult& chosen) {
    m_state.OpenedSetup = core::SetupRecord{};
    const QString path = QString::fromStdString(chosen.path);
    std::string error;
    auto record = core::SetupFile::read(path.toStdString(), error);
    if (!record) {
        // Refusing the file without a word would look as if the command did nothing.
        m_prompter.ask(
            {"Cannot open the set-up file " + shownPath(path) + "." + crlf + crlf + error, "VARNOX",
             link::Icon::Warning, link::Buttons::Ok});
        return false;
    }
    m_state.OpenedSetup = std::move(*record);
    return true;
}

SetupFileCommands::VersionAnswer SetupFileCommands::askAboutVersion() {
    const std::string& tag = m_state.OpenedSetup.VersionTag;
    if (tag == core::ProgramVersionTag()) return VersionAnswer::Accept;
    // The tag's characters are 8-bit; the box takes UTF-8.
    const std::string shownTag =
        QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size())).toStdString();
    const std::string text = "File created by set-up program version: " + shownTag + crlf +
                             "Data tables may not be properly aligned." + crlf + crlf +
                             "Do you wish to continue?";
    switch (m_prompter.ask({text, "VARNOX", link::Icon::Information, link::Buttons::YesNoCancel})) {
        case link::Answer::Yes:
            return VersionAnswer::Accept;
        case link::Answer::No:
            return VersionAnswer::OpenAgain;
        default:
            return VersionAnswer::Reject;
    }
}

void SetupFileCommands::acceptOpenedSetup(const shell::FileDialogResult& chosen) {
    m_state.gFileNamePath = QString::fromStdString(chosen.path);
    m_state.gFileNameTitle = QString::fromStdString(chosen.title);
    ApplyOpenedSetup();
}

void SetupFileCommands::ApplyOpenedSetup() {
    // Older files have fewer rows: the missing ones get no address and value 0.
    m_state.OpenedSetup.ParamAddress.resize(core::ParamCount);
    m_state.OpenedSetup.ParamValue.resize(core::ParamCount, 0);
    m_state.CurrentSetup = m_state.OpenedSetup;
    m_state.SavedSetup = m_state.CurrentSetup;
    m_state.SetupUntitled = false;
    m_state.setFileNameCaption(fileNameCaption(m_state.gFileNameTitle));
}

bool SetupFileCommands::FileSave() {
    m_lastSaveFailed = false;
    if (m_state.SetupUntitled) return FileSaveAs();
    if (!writeWorkingRecord()) return false;
    m_state.setFileNameCaption(fileNameCaption(m_state.gFileNameTitle));
    m_state.SavedSetup = m_state.CurrentSetup;
    m_events.letEventsRun();
    return true;
}

bool SetupFileCommands::FileSaveAs() {
    m_lastSaveFailed = false;
    const auto chosen = m_dialogs.show(saveAsRequest());
    if (!chosen) return false;
    const bool untitled = m_state.SetupUntitled;
    const QString path = m_state.gFileNamePath;
    const QString title = m_state.gFileNameTitle;
    m_state.SetupUntitled = false;
    m_state.gFileNamePath = QString::fromStdString(chosen->path);
    m_state.gFileNameTitle = QString::fromStdString(chosen->title);
    if (FileSave()) return true;
    // Nothing was written, so the set-up keeps the name it had; a later Save must not go
    // to a file the caption does not show.
    m_state.SetupUntitled = untitled;
    m_state.gFileNamePath = path;
    m_state.gFileNameTitle = title;
    return false;
}

// The record goes out with this build's tag; the working record takes the tag only once
// the file is written, so a failed save leaves it counted as unsaved.
bool SetupFileCommands::writeWorkingRecord() {
    core::SetupRecord record = m_state.CurrentSetup;
    record.VersionTag = core::ProgramVersionTag();
    std::string error;
    if (core::SetupFile::write(m_state.gFileNamePath.toStdString(), record, error)) {
        m_state.CurrentSetup.VersionTag = record.VersionTag;
        return true;
    }
    m_lastSaveFailed = true;
    m_prompter.ask({"Cannot save the set-up file " + shownPath(m_state.gFileNamePath) + "." + crlf +
                        crlf + error + crlf + crlf + "The set-up has not been saved.",
                    "VARNOX", link::Icon::Critical, link::Buttons::Ok});
    return false;
}

}  // namespace varnox::shell
