#include "ProgramDownloadCommand.h"

#include <QFileInfo>

#include "TargetBoardCommand.h"
#include "frmDownloadProg.h"

namespace varnox::shell {
namespace {

const char* const crlf = "\r\n";

}  // namespace

ProgramDownloadCommand::ProgramDownloadCommand(ShellContext& context, QWidget* mainWindow)
    : m_context(context), m_mainWindow(mainWindow) {}

void ProgramDownloadCommand::SelectProgramFile() {
    if (!onlineOrSwitched()) return;
    const auto chosen = askProgramFile(m_context);
    if (!chosen) return;
    m_context.programs.DownloadFile(*chosen);
    if (!m_context.programs.ValidProgram()) return;
    if (!confirmDownload(QFileInfo(QString::fromStdString(*chosen)).fileName())) return;
    runDump();
    // The dump leaves the link's mode as the board's state requires.
    m_context.connection.applyMode();
}

// The command goes on whatever came of going ONLINE: the dump itself refuses an offline link.
bool ProgramDownloadCommand::onlineOrSwitched() {
    if (m_context.connection.online()) return true;
    const link::Answer answer =
        m_context.prompter.ask({std::string("Program is Currently OFFLINE") + crlf + crlf +
                                    "Do You Wish to Switch to ONLINE MODE to Continue?",
                                "Program Offline", link::Icon::Question, link::Buttons::YesNo});
    if (answer != link::Answer::Yes) return false;
    m_context.connection.goOnline();
    return true;
}

bool ProgramDownloadCommand::confirmDownload(const QString& fileName) {
    const std::string q = "\"";
    return m_context.prompter.ask({"You are about to download " + q + fileName.toStdString() + q +
                                       " to the R6800." + crlf + crlf + "Do you wish to continue?",
                                   "Program Download", link::Icon::Question,
                                   link::Buttons::YesNo}) == link::Answer::Yes;
}

void ProgramDownloadCommand::runDump() {
    // The poll would read the board between two records of the dump.
    const core::Connection::Hold hold = m_context.connection.hold(core::HoldOff::Poll);
    const link::RSComm::WriteSource source(m_context.link, "Download PROG");
    frmDownloadProg window(m_context, m_mainWindow);
    window.exec();
}

}  // namespace varnox::shell
