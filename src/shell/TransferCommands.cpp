#include "TransferCommands.h"

#include <QDateTime>
#include <QDir>
#include <QWidget>

#include "core/ShiftExport.h"
#include "frmProcessing.h"
#include "widgets/NumberText.h"

namespace varnox::shell {
namespace {

const char* const crlf = "\r\n";

core::TransferRequest requestFor(int port, bool upload) {
    if (upload)
        return port == 0 ? core::TransferRequest::ProgUpload : core::TransferRequest::CalUpload;
    return port == 0 ? core::TransferRequest::ProgDownload : core::TransferRequest::CalDownload;
}

// The export file's text is in the 8-bit code page of the tools that read it.
std::string eightBit(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace

TransferCommands::TransferCommands(ShellContext& context, QWidget* mainWindow)
    : m_context(context), m_mainWindow(mainWindow) {}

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
    if (!m_context.connection.online()) {
        if (!confirm(std::string("Program is Currently OFFLINE") + crlf + crlf +
                         "Do You Wish to Switch to ONLINE MODE to Continue?",
                     "Program Offline")) {
            return;
        }
        // The transfer goes ahead whatever came of it: a closed port ends it with its box.
        m_context.connection.goOnline();
    }
    m_context.state.TransferRequest = static_cast<int>(request);
    // The windows' own board reads (a recall above all) must not fall between the transfer's.
    const core::Connection::Hold hold = m_context.connection.hold(core::HoldOff::Windows);
    const link::RSComm::WriteSource source(
        m_context.link, std::string(core::isProgGroup(request) ? "Download PROG Port Data"
                                                               : "Download CAL Port Data"));
    frmProcessing window(m_context, request, m_mainWindow);
    window.exec();
}

void TransferCommands::ExportShiftData() {
    widgets::FileDialogRequest request;
    request.kind = widgets::FileDialogRequest::Kind::Save;
    request.filter = "Text Files(*.txt)|*.txt|";
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.hideReadOnly = true;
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
    m_context.events.letEventsRun();
}

}  // namespace varnox::shell
