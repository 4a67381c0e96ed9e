/*
 * Runs the data transfers with the board and the shift data export. Upload and Download ask first,
 * then StartTransfer makes sure the program is ONLINE, stores the request in the program state,
 * picks the verify option by direction and runs the transfer. runTransfer holds off the windows
 * and tags the link's writes while the modal progress window runs, then puts a successful
 * transfer's verification summary on the status bar. Downloads pass the snapshot store in their
 * options; Undo Last Download reads the newest snapshot into a record and sends it back through
 * the same path.
 */
#include "TransferCommands.h"

#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

#include "core/SetupFile.h"
#include "core/ShiftExport.h"
#include "frmProcessing.h"
#include "widgets/NumberText.h"

namespace varnox::shell {
namespace {

const char* const crlf = "\r\n";
// The status bar message lasts 15 seconds.
constexpr int summaryShownMs = 15000;

// Port 0 selects the PROG group; any other value selects CAL.
core::TransferRequest requestFor(int port, bool upload) {
    if (upload)
        return port == 0 ? core::TransferRequest::ProgUpload : core::TransferRequest::CalUpload;
    return port == 0 ? core::TransferRequest::ProgDownload : core::TransferRequest::CalDownload;
}

// The export file's text is in the 8-bit code page of the tools that read it.
std::string eightBit(const QString& text) {
    // Characters outside Latin-1 do not carry over into the export file.
    return text.toLatin1().toStdString();
}

}  // namespace

TransferCommands::TransferCommands(ShellContext& context, QWidget* mainWindow)
    : m_context(context),
      m_mainWindow(mainWindow),
      m_snapshots(core::Snapshots::folderFor(context.places)) {}

bool TransferCommands::confirm(const std::string& text, const std::string& title) {
    return m_context.prompter.ask({text, title, link::Icon::Question, link::Buttons::YesNo}) ==
           link::Answer::Yes;
}

void TransferCommands::UploadData(int port) {
    if (!confirm(std::string("You are about to Upload Data from the PLC") + crlf + crlf +
                     "Do You Wish to Continue?",
                 "Data Upload")) {
        return;
    }
    // The upload time is stamped before the transfer starts, even if the user then declines to go
    // ONLINE.
    m_context.state.gUploadNOW = widgets::generalDate(QDateTime::currentDateTime());
    StartTransfer(requestFor(port, true));
}

void TransferCommands::DownloadData(int port) {
    if (!confirm(std::string("You are about to Download Data to the PLC") + crlf + crlf +
                     "Do You Wish to Continue?",
                 "Data Download")) {
        return;
    }
    StartTransfer(requestFor(port, false));
}

void TransferCommands::StartTransfer(core::TransferRequest request) {
    if (!ensureOnline()) return;
    // The request is kept in the program state as its integer value.
    m_context.state.TransferRequest = static_cast<int>(request);
    const bool upload = core::isUpload(request);
    core::TransferOptions options;
    // Uploads and downloads each have their own verify setting.
    options.verify = upload ? m_context.state.VerifyUploads : m_context.state.VerifyDownloads;
    // Only downloads are given the snapshot store.
    if (!upload) options.snapshots = &m_snapshots;
    runTransfer(request, options,
                core::isProgGroup(request) ? "Download PROG Port Data" : "Download CAL Port Data");
}

// False when the user would rather stay OFFLINE.
bool TransferCommands::ensureOnline() {
    if (m_context.connection.online()) return true;
    if (!confirm(std::string("Program is Currently OFFLINE") + crlf + crlf +
                     "Do You Wish to Switch to ONLINE MODE to Continue?",
                 "Program Offline")) {
        return false;
    }
    // The transfer goes ahead whatever came of it: a closed port ends it with its box.
    m_context.connection.goOnline();
    return true;
}

// `source` names the transfer in the change journal.
void TransferCommands::runTransfer(core::TransferRequest request,
                                   const core::TransferOptions& options, const std::string& source,
                                   std::optional<core::SetupRecord> record) {
    std::string summary;
    {
        // The windows' own board reads (a recall above all) must not fall between the
        // transfer's.
        const core::Connection::Hold hold = m_context.connection.hold(core::HoldOff::Windows);
        // The write source lives until the closing brace, together with the hold, so it covers all
        // of the transfer's writes.
        const link::RSComm::WriteSource writer(m_context.link, source);
        frmProcessing window(m_context, request, options, m_mainWindow, std::move(record));
        window.exec();
        // A failed transfer leaves the summary empty, so showSummary shows nothing.
        if (window.transferSucceeded()) summary = window.verificationSummary();
    }
    showSummary(summary);
}

// On the status bar for a while, as the poll owns the status panel.
void TransferCommands::showSummary(const std::string& summary) {
    auto* main = qobject_cast<QMainWindow*>(m_mainWindow);
    // Nothing is shown when the parent is not a QMainWindow.
    if (summary.empty() || main == nullptr) return;
    main->statusBar()->showMessage(QString::fromStdString(summary), summaryShownMs);
}

void TransferCommands::UndoLastDownload() {
    const auto snapshot = m_snapshots.latest();
    if (!snapshot) {
        m_context.prompter.ask({"There is no download to undo.", "Undo Last Download",
                                link::Icon::Information, link::Buttons::Ok});
        return;
    }
    const std::string group =
        snapshot->group == core::SnapshotGroup::Cal ? "K6230 CAL Port" : "R6830 PROG Port";
    if (!confirm("Write back the " + group + " values the board held on " + snapshot->time +
                     ", before the last download?",
                 "Undo Last Download")) {
        return;
    }
    std::string error;
    // The snapshot is read before going ONLINE, so an unreadable snapshot leaves the mode as it
    // was.
    auto record = core::SetupFile::read(snapshot->file, error);
    if (!record) {
        m_context.prompter.ask(
            {"Cannot read the snapshot " + snapshot->file.string() + ":" + crlf + error,
             "Undo Last Download", link::Icon::Critical, link::Buttons::Ok});
        return;
    }
    if (!ensureOnline()) return;
    const auto request = snapshot->group == core::SnapshotGroup::Cal
                             ? core::TransferRequest::CalDownload
                             : core::TransferRequest::ProgDownload;
    m_context.state.TransferRequest = static_cast<int>(request);
    core::TransferOptions options;
    options.verify = true;
    // A Pls snapshot goes out as a PROG download limited to the limit-switch values.
    options.limitSwitchOnly = snapshot->group == core::SnapshotGroup::Pls;
    // The record read from the snapshot goes to the progress window; no snapshot store is set
    // here.
    runTransfer(request, options, "Undo Last Download", std::move(*record));
}

void TransferCommands::ExportShiftData() {
    widgets::FileDialogRequest request;
    request.kind = widgets::FileDialogRequest::Kind::Save;
    request.filter = "Text Files(*.txt)|*.txt|";
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.hideReadOnly = true;
    // The dialog starts at the last export path, and the chosen path is kept even when the write
    // fails.
    request.initialName = m_context.state.gFileExportPath.toStdString();
    const auto chosen = m_context.dialogs.show(request);
    if (!chosen) return;
    ProgramState& state = m_context.state;
    state.gFileExportPath = QString::fromStdString(chosen->path);
    const auto failure =
        core::writeShiftExport(chosen->path, state.CurrentSetup(), eightBit(state.gFileNameTitle()),
                               eightBit(state.gUploadNOW));
    if (failure) {
        // Failing without a word would look as if the file had been written.
        m_context.prompter.ask({"Cannot write the shift data file " +
                                    QDir::toNativeSeparators(state.gFileExportPath).toStdString() +
                                    "." + crlf + crlf + *failure,
                                "VARNOX", link::Icon::Critical, link::Buttons::Ok});
    }
    // The event loop gets its turn whether or not the write succeeded.
    m_context.events.letEventsRun();
}

}  // namespace varnox::shell
