// varnox-cli: reads, writes and watches board cells, moves parameter groups between the board
// and set-up files, exports shift data, programs the limit switch and dumps and uploads user
// programs, over the same link and core as the program.
#include <QCoreApplication>
#include <csignal>
#include <iostream>

#include "CellCommands.h"
#include "CliOptions.h"
#include "CompareCommand.h"
#include "Console.h"
#include "IdentCommand.h"
#include "JournalCommand.h"
#include "LimitSwitchCommands.h"
#include "LinkSession.h"
#include "LogCommand.h"
#include "PortsCommand.h"
#include "ProgramCommands.h"
#include "ReportProgram.h"
#include "ShiftsCommand.h"
#include "TransferCommands.h"
#include "core/Version.h"
#include "link/BoardAddress.h"

namespace {

using namespace varnox;

// Opens one link session for the cell commands, identification and every command this switch does
// not list. Those unlisted commands all go to the limit-switch handler. If the session fails to
// open, the command never runs and the result is exitFailure.
int runOnLink(const cli::CliOptions& options) {
    cli::LinkSession session(options);
    if (!session.open()) return cli::exitFailure;
    switch (options.command) {
        case cli::Command::Read:
            return cli::runRead(session.link(), options);
        case cli::Command::Write:
            return cli::runWrite(session.link(), options);
        case cli::Command::Watch:
            return cli::runWatch(session.link(), options);
        case cli::Command::Ident:
            return cli::runIdent(session.link(), session.places());
        default:
            return cli::runLimitSwitch(session, options);
    }
}

// Sends commands that need no link, or that open their own session, to their runners. Every other
// command falls through to runOnLink.
int runCommand(const cli::CliOptions& options) {
    switch (options.command) {
        case cli::Command::Export:
            return cli::runExport(options);
        case cli::Command::Upload:
        case cli::Command::Download:
            return cli::runTransfer(options);
        case cli::Command::Undo:
            return cli::runUndo(options);
        case cli::Command::Compare:
            return cli::runCompare(options);
        case cli::Command::ProgramDump:
        case cli::Command::ProgramUpload:
            return cli::runProgramTransfer(options);
        case cli::Command::Ports:
            return cli::runPorts(options);
        case cli::Command::Journal:
            return cli::runJournal(options);
        case cli::Command::Shifts:
            return cli::runShifts(options);
        case cli::Command::Log:
            return cli::runLog(options);
        default:
            return runOnLink(options);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output then fails the write instead of killing the program, so a
    // watch still releases the board.
    std::signal(SIGPIPE, SIG_IGN);
    // argv[0] is skipped, so the parser sees only the arguments.
    const auto parsed = cli::parseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    // A parse failure prints the message and then the usage text on standard error. It exits with
    // exitRefused, so nothing is run.
    if (const auto* usage = std::get_if<cli::UsageError>(&parsed)) {
        std::cerr << "varnox-cli: " << usage->message << '\n' << cli::usageText;
        return cli::exitRefused;
    }
    const auto& options = std::get<cli::CliOptions>(parsed);
    if (options.help || options.version) {
        const std::string text = options.help ? cli::usageText : core::versionText("varnox-cli");
        // The last character of the text is dropped before printLine is called. If the line cannot
        // be written, the exit status comes from outputFailed().
        return cli::printLine(text.substr(0, text.size() - 1)) ? 0 : cli::outputFailed();
    }
    // Report is handed over with the raw argv before the Qt application exists. The address checks
    // below are never applied to it.
    if (options.command == cli::Command::Report) return cli::execReportProgram(argv);
    const QCoreApplication app(argc, argv);
    // Every address is checked before any command runs. A bad address is refused with exitRefused,
    // and the board is never contacted.
    for (const auto& address : options.addresses) {
        if (!link::parseBoardAddress(address)) {
            return cli::fail("not a board address: " + address, cli::exitRefused);
        }
    }
    return runCommand(options);
}
