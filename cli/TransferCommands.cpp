#include "TransferCommands.h"

#include <unistd.h>

#include <QDateTime>
#include <iostream>
#include <optional>

#include "Console.h"
#include "Interrupt.h"
#include "LinkSession.h"
#include "SetupFileInput.h"
#include "TerminalProgress.h"
#include "core/ParameterTransfer.h"
#include "core/SetupDocument.h"
#include "core/SetupFile.h"
#include "core/ShiftExport.h"
#include "core/Snapshots.h"
#include "qtcore/DateText.h"

namespace varnox::cli {
namespace {

core::TransferRequest requestFor(const CliOptions& options) {
    const bool prog = options.group == Group::Prog;
    if (options.command == Command::Upload) {
        return prog ? core::TransferRequest::ProgUpload : core::TransferRequest::CalUpload;
    }
    return prog ? core::TransferRequest::ProgDownload : core::TransferRequest::CalDownload;
}

std::string commandName(const CliOptions& options) {
    return std::string(options.command == Command::Upload ? "upload" : "download") +
           (options.group == Group::Prog ? " prog" : " cal");
}

// What the transfer starts from: the file, so that an upload keeps the other group's values;
// the defaults for an upload into a new file. False (reported) when the file is unusable.
bool openStartingSetup(core::SetupDocument& document, const CliOptions& options) {
    std::error_code error;
    const bool exists = std::filesystem::exists(options.file, error);
    if (options.command == Command::Upload && !exists && !error) return true;
    return openSetupFile(document, options.file);
}

// The bar would only garble a file or pipe, and the trace's lines.
bool showsBar(const CliOptions& options) {
    return ::isatty(STDERR_FILENO) == 1 && !options.trace;
}

// The text of the export file is in the 8-bit code page of the tools that read it.
std::string eightBit(const QString& text) {
    return text.toLatin1().toStdString();
}

// One transfer on the board with a bar on a terminal and Ctrl-C to stop; the verification's
// summary on standard output when it succeeded.
struct TransferRun {
    bool done = false;
    bool failed = false;
};

TransferRun runOnBoard(const CliOptions& options, core::TransferRequest request,
                       core::SetupRecord& record, const core::TransferOptions& transferOptions) {
    LinkSession session(options);
    if (!session.open()) return {false, true};
    installInterruptHandler();
    TerminalProgress progress(std::cerr, showsBar(options), &interrupted);
    session.prompter().setBeforeBox([&progress] { progress.endLine(); });
    link::NoEventPump events;
    core::ParameterTransfer transfer(session.link(), session.prompter(), events, progress);
    const bool done = transfer.run(request, record, transferOptions);
    const bool failed = transfer.failed();
    progress.endLine();
    session.close();
    const std::string summary = transfer.verificationSummary();
    if (done && !summary.empty()) std::cout << "verified: " << summary << std::endl;
    if (transfer.snapshot()) {
        std::cout << "the board's values before the download are kept in "
                  << transfer.snapshot()->file.string() << std::endl;
    }
    return {done, failed};
}

}  // namespace

int runTransfer(const CliOptions& options) {
    core::SetupDocument document;
    if (!openStartingSetup(document, options)) return exitFailure;
    const bool upload = options.command == Command::Upload;
    core::Snapshots snapshots(core::Snapshots::folderFor(programPlaces(options)));
    core::TransferOptions transferOptions;
    transferOptions.verify = options.verify;
    if (!upload) transferOptions.snapshots = &snapshots;
    core::SetupRecord record = document.CurrentSetup();
    const TransferRun run = runOnBoard(options, requestFor(options), record, transferOptions);

    if (!run.done) {
        const std::string outcome = run.failed ? " failed" : " stopped";
        return fail(commandName(options) + outcome +
                        (upload ? "; " + options.file.string() + " is left as it was"
                                : "; the board may hold part of the group"),
                    exitFailure);
    }
    if (!upload) return 0;
    // Saved by this program, as the windows' Save does.
    document.takeUpload(std::move(record));
    std::string reason;
    if (!document.saveAs(options.file, fileInfo(options.file).fileName().toStdString(), reason)) {
        return fail("cannot save the set-up file " + options.file.string() + ": " + reason,
                    exitFailure);
    }
    return 0;
}

// The newest snapshot of the group, written back verified. No snapshot is kept of what the
// undo overwrites, so a second undo writes the same snapshot again.
int runUndo(const CliOptions& options) {
    const auto group = options.group == Group::Prog  ? core::SnapshotGroup::Prog
                       : options.group == Group::Cal ? core::SnapshotGroup::Cal
                                                     : core::SnapshotGroup::Pls;
    const std::string name = "undo " + std::string(core::snapshotGroupName(group));
    const core::Snapshots snapshots(core::Snapshots::folderFor(programPlaces(options)));
    const auto snapshot = snapshots.latest(group);
    if (!snapshot) {
        return fail(name + ": no snapshot in " + snapshots.folder().string(), exitFailure);
    }
    std::string error;
    auto record = core::SetupFile::read(snapshot->file, error);
    if (!record) {
        return fail(name + ": cannot read " + snapshot->file.string() + ": " + error, exitFailure);
    }
    std::cout << name << ": writing back the snapshot of " << snapshot->time << std::endl;
    core::TransferOptions transferOptions;
    transferOptions.verify = true;
    transferOptions.limitSwitchOnly = group == core::SnapshotGroup::Pls;
    const auto request = group == core::SnapshotGroup::Cal ? core::TransferRequest::CalDownload
                                                           : core::TransferRequest::ProgDownload;
    const TransferRun run = runOnBoard(options, request, *record, transferOptions);
    if (!run.done) {
        return fail(
            name + (run.failed ? " failed" : " stopped") + "; the board may hold part of the group",
            exitFailure);
    }
    return 0;
}

// The file stands in for the working set-up: its name is the title, and the time it was
// last written the date of its values.
int runExport(const CliOptions& options) {
    core::SetupDocument document;
    if (!openSetupFile(document, options.file)) return exitFailure;
    const QFileInfo file = fileInfo(options.file);
    const auto failure =
        core::writeShiftExport(options.output, document.CurrentSetup(), eightBit(file.fileName()),
                               eightBit(qtcore::generalDate(file.lastModified())));
    if (failure) {
        return fail("cannot write the shift data file " + options.output.string() + ": " + *failure,
                    exitFailure);
    }
    return 0;
}

}  // namespace varnox::cli
