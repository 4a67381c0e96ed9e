/*
 * Runs program dump and program upload over a LinkSession, drawing core::ProgramTransfer's
 * progress as a terminal bar. runProgramTransfer checks the confirmation rule and the program
 * file, opens the link, then joins the session's prompter, a core::Connection and the ProgramBar
 * observer into a ProgramTransfer before handing it to dump or upload. The observer is detached
 * and the bar's line ended before the status is returned. Ctrl-C is caught from before the link
 * opens: an upload polls it through stopRequested, while a dump only reports that it is ignored.
 */
#include "ProgramCommands.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

#include "Console.h"
#include "Interrupt.h"
#include "LinkSession.h"
#include "TerminalProgress.h"
#include "core/ProgramTransfer.h"

namespace varnox::cli {
namespace {

using SteadyTime = std::chrono::steady_clock;

// "1 min 05 s left" from the pace so far; empty until there is a pace to go by.
std::string timeLeft(SteadyTime::duration elapsed, std::size_t done, std::size_t total) {
    // There is no pace while nothing is done, and dividing by done would fail; at or past the
    // total nothing is left, and total - done would wrap.
    if (done == 0 || done >= total) return {};
    // Elapsed time is scaled by bytes left over bytes done: 20 s for 100 of 400 bytes gives 60 s,
    // shown as ", 1 min 00 s left".
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(
            elapsed * static_cast<double>(total - done) / static_cast<double>(done))
            .count();
    const std::string secondsText = (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
    return seconds >= 60 ? ", " + std::to_string(seconds / 60) + " min " + secondsText + " s left"
                         : ", " + std::to_string(seconds) + " s left";
}

// The transfer's progress as the bar of the terminal: the address, bytes done of the
// image's bytes, and the time left. An upload stops at Ctrl-C; a dump says it cannot.
class ProgramBar final : public core::ProgramTransferObserver {
public:
    ProgramBar(TerminalProgress& bar, bool dump) : m_bar(bar), m_dump(dump) {}

    void programProgress(const core::ProgramTransferState& state, std::size_t done,
                         std::size_t total) override {
        // Checked on every progress call, so a Ctrl-C during a dump is answered at the next step,
        // with a message given only once.
        if (m_dump) noteRefusedStop();
        if (total == 0) return;
        // A changed total resets the bar's maximum and the count already shown, so the next
        // advance starts from zero.
        if (static_cast<int>(total) != m_total) {
            m_total = static_cast<int>(total);
            m_bar.setMaximum(m_total);
            m_shown = 0;
        }
        m_bar.setLabel(label(state) + timeLeft(SteadyTime::now() - m_start, done, total));
        // advance takes a step, not a position: with 100 shown and 164 done it moves 64.
        m_bar.advance(static_cast<int>(done) - m_shown);
        m_shown = static_cast<int>(done);
    }
    bool stopRequested() override { return !m_dump && interrupted(); }

private:
    std::string label(const core::ProgramTransferState& state) const {
        if (state.WritingIdent) return "Writing Program Ident ...";
        if (state.ReadingIdent) return "Reading Program Ident ...";
        return (m_dump ? "Writing to Program Address: " : "Reading From Program Address: ") +
               state.CurrentProgramAdd;
    }
    void noteRefusedStop() {
        if (m_told || !interrupted()) return;
        m_told = true;
        m_bar.endLine();
        std::cerr << "varnox-cli: a program dump cannot be stopped: the board would be left half "
                     "programmed; it goes on to its end\n";
    }

    TerminalProgress& m_bar;
    bool m_dump;
    SteadyTime::time_point m_start = SteadyTime::now();
    int m_total = 0;
    int m_shown = 0;
    bool m_told = false;
};

int dump(core::ProgramTransfer& rs, const CliOptions& options) {
    rs.DownloadFile(options.file);
    if (!rs.ValidProgram()) {
        return fail(options.file.string() + " is not a program set that can be dumped",
                    exitFailure);
    }
    if (rs.DumpProgram(options.yes ? core::DumpConfirmation::Given : core::DumpConfirmation::Ask)) {
        return 0;
    }
    // dumpDeclined tells a refused confirmation apart from any other failure, so each gets its own
    // message.
    if (rs.dumpDeclined()) return fail("program dump not confirmed; nothing was sent", exitFailure);
    return fail("program dump failed", exitFailure);
}

int upload(core::ProgramTransfer& rs, const CliOptions& options) {
    rs.UploadFile(options.file);
    rs.setInUploadMode(true);
    rs.setVerifyUploads(options.verify);
    if (rs.UploadProgram()) return 0;
    // A failed upload may already have replaced some program files; they are named, with "was" or
    // "were" by their count.
    const auto& replaced = rs.partlyReplacedFiles();
    if (!replaced.empty()) {
        std::string names;
        for (const auto& file : replaced) names += (names.empty() ? "" : ", ") + file.string();
        return fail("program upload failed partway: " + names +
                        (replaced.size() == 1 ? " was" : " were") +
                        " replaced, the other program files are left as they were",
                    exitFailure);
    }
    return fail(std::string("program upload ") + (rs.uploadStopped() ? "stopped" : "failed") +
                    "; the program files are left as they were",
                exitFailure);
}

}  // namespace

int runProgramTransfer(const CliOptions& options) {
    const bool isDump = options.command == Command::ProgramDump;
    // Without a terminal on standard input the dump's question could not be answered, so it is
    // refused before the link opens.
    if (isDump && !options.yes && ::isatty(STDIN_FILENO) != 1) {
        return fail(
            "program dump asks for confirmation: give --yes where standard input is not "
            "a terminal",
            exitRefused);
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(options.file, error)) {
        return fail("no program file " + options.file.string(), exitFailure);
    }
    // From the start, so that Ctrl-C while the link opens is noted, not fatal.
    installInterruptHandler();
    LinkSession session(options);
    if (!session.open()) return exitFailure;
    // The bar is drawn only when standard error is a terminal and --trace is off, since the trace
    // writes to standard error too.
    TerminalProgress bar(std::cerr, ::isatty(STDERR_FILENO) == 1 && !options.trace, nullptr);
    session.prompter().setBeforeBox([&bar] { bar.endLine(); });
    ProgramBar observer(bar, isDump);
    core::Connection connection(session.link(), session.port(), session.prompter());
    core::ProgramTransfer programs(session.link(), connection, session.prompter(),
                                   session.events());
    programs.setProgramObserver(&observer);
    const int status = isDump ? dump(programs, options) : upload(programs, options);
    programs.setProgramObserver(nullptr);
    bar.endLine();
    return status;
}

}  // namespace varnox::cli
