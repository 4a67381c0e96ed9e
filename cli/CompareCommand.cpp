/*
 * Runs the compare command. CompareRun opens the set-up file, then the link session, and asks the
 * BoardComparison for one group's rows against the file's current and default set-ups. When
 * --write or --take name rows, it marks them, applies them, saves the file if values were taken,
 * and compares again so the table shows the outcome. The session is closed before the table is
 * printed. The exit status says whether every row came out equal.
 */
#include "CompareCommand.h"

#include <unistd.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "Console.h"
#include "Interrupt.h"
#include "LinkSession.h"
#include "SetupFileInput.h"
#include "TerminalProgress.h"
#include "core/BoardComparison.h"
#include "core/SetupDocument.h"

namespace varnox::cli {
namespace {

// LimitSwitch breaks out of the switch to the final return, so every path of the function returns
// a value.
core::ComparedGroup groupOf(const CliOptions& options) {
    switch (options.group) {
        case Group::Prog:
            return core::ComparedGroup::Prog;
        case Group::Cal:
            return core::ComparedGroup::Cal;
        case Group::LimitSwitch:
            break;
    }
    return core::ComparedGroup::LimitSwitch;
}

// The group's word in messages: prog, cal, or pls for the limit switch.
std::string groupWord(const CliOptions& options) {
    switch (options.group) {
        case Group::Prog:
            return "prog";
        case Group::Cal:
            return "cal";
        case Group::LimitSwitch:
            break;
    }
    return "pls";
}

// A board value the comparison lacks prints as "-"; 42 prints as "42".
std::string numberOrDash(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string("-");
}

std::string tableLine(const std::string& key, const std::string& name, const std::string& board,
                      const std::string& file, const std::string& defaultValue,
                      const std::string& status) {
    // Key is left-aligned in 9 columns and name in 48; board, file and default are right-aligned
    // in 11 each, then two spaces and the status. setw pads but never cuts, so a longer name
    // pushes the later columns right.
    std::ostringstream line;
    line << std::left << std::setw(9) << key << std::setw(48) << name << std::right << std::setw(11)
         << board << std::setw(11) << file << std::setw(11) << defaultValue << "  " << status;
    return line.str();
}

// False when standard output failed.
bool printTable(const core::Comparison& comparison, bool all) {
    // The header is printed even when no row is listed under it.
    if (!printLine(tableLine("Row", "Parameter", "Board", "File", "Default", "Status")))
        return false;
    for (const core::ComparedRow& row : comparison.rows) {
        // Equal rows are left out unless --all; the rows keep the comparison's order.
        if (!all && row.status == core::CompareStatus::Equal) continue;
        if (!printLine(tableLine(row.key, row.name, numberOrDash(row.board),
                                 std::to_string(row.setup), std::to_string(row.defaultValue),
                                 core::statusText(row.status)))) {
            return false;
        }
    }
    return true;
}

// The rows named by --write and --take get their action; the name of one the group does not
// have is returned.
std::optional<std::string> chooseActions(core::Comparison& comparison, const CliOptions& options) {
    const auto choose = [&](const std::vector<std::string>& keys,
                            core::RowAction action) -> std::optional<std::string> {
        for (const std::string& key : keys) {
            const auto row = std::find_if(
                comparison.rows.begin(), comparison.rows.end(),
                [&](const core::ComparedRow& candidate) { return candidate.key == key; });
            // The first bad key ends the loop, but rows marked before it keep their action. Only
            // --write is refused on a read-only row, which returns "key (read only)". A key named
            // twice just gets the same action again.
            if (row == comparison.rows.end()) return key;
            if (action == core::RowAction::Write && !row->writable) return key + " (read only)";
            row->action = action;
        }
        return std::nullopt;
    };
    // Writes are marked before takes, so a key named by both ends as Take. A bad --write key
    // returns before any take is marked.
    if (auto unknown = choose(options.writes, core::RowAction::Write)) return unknown;
    return choose(options.takes, core::RowAction::Take);
}

// The bar would only garble a file or pipe, and the trace's lines.
bool showsBar(const CliOptions& options) {
    // isatty returns 1 only for a terminal.
    return ::isatty(STDERR_FILENO) == 1 && !options.trace;
}

// Only Cancelled and CableRefused have their own text; every other outcome is reported as a link
// failure.
std::string outcomeProblem(core::ComparisonOutcome outcome) {
    switch (outcome) {
        case core::ComparisonOutcome::Cancelled:
            return "stopped";
        case core::ComparisonOutcome::CableRefused:
            return "stopped: the cable is not on the group's port";
        default:
            return "failed: the link to the board failed";
    }
}

class CompareRun {
public:
    // Members are built in declaration order, so the session, progress and event pump exist before
    // m_comparison takes references to them.
    explicit CompareRun(const CliOptions& options)
        : m_options(options),
          m_session(options),
          m_progress(std::cerr, showsBar(options), &interrupted),
          m_comparison(m_session.link(), m_session.prompter(), m_events, m_progress) {}

    int run() {
        // The file is opened before the link, so a bad file fails without touching the board.
        if (!openSetupFile(m_document, m_options.file)) return exitFailure;
        if (!m_session.open()) return exitFailure;
        installInterruptHandler();
        // The bar's line is ended before a box is shown, so the box does not share that line.
        m_session.prompter().setBeforeBox([this] { m_progress.endLine(); });
        core::Comparison compared = compare();
        if (compared.outcome != core::ComparisonOutcome::Compared) return failed(compared);
        if (!m_options.writes.empty() || !m_options.takes.empty()) {
            if (const auto unknown = chooseActions(compared, m_options)) {
                // Unknown or read-only rows exit with 2 before anything is written.
                return fail(
                    "compare " + groupWord(m_options) + " has no row to change named " + *unknown,
                    exitRefused);
            }
            if (const int status = apply(compared); status != 0) return status;
            // The second comparison reads the board and the file after the changes; its table is
            // the one printed.
            compared = compare();
            if (compared.outcome != core::ComparisonOutcome::Compared) return failed(compared);
        }
        // The board is released before printing, so a failing standard output cannot keep the link
        // open.
        m_session.close();
        if (!printTable(compared, m_options.all)) return outputFailed();
        // 0 when every row is equal, otherwise exitDiffers (3).
        return compared.allEqual() ? 0 : exitDiffers;
    }

private:
    core::Comparison compare() {
        core::Comparison compared = m_comparison.compare(
            groupOf(m_options), m_document.CurrentSetup(), m_document.DefaultSetup());
        // Ends the progress line so the table or a message starts on a fresh line.
        m_progress.endLine();
        return compared;
    }

    int failed(const core::Comparison& compared) {
        return fail("compare " + groupWord(m_options) + " " + outcomeProblem(compared.outcome),
                    exitFailure);
    }

    // Writes and takes; the file is saved when it took values. Non-zero when the link or
    // the file failed.
    int apply(const core::Comparison& compared) {
        const core::ApplyReport report = m_comparison.apply(compared, m_document);
        m_progress.endLine();
        // Each problem is reported, but problems alone do not make the result non-zero.
        for (const std::string& problem : report.problems) fail(problem, exitFailure);
        if (report.linkFailed || report.cancelled) {
            return fail(std::string("compare ") + (report.linkFailed ? "failed" : "stopped") +
                            " while writing; the board may hold part of the choices",
                        exitFailure);
        }
        // With nothing taken, only the board changed, so the file is not saved.
        if (report.taken == 0) return 0;
        std::string reason;
        if (!m_document.saveAs(m_options.file, fileInfo(m_options.file).fileName().toStdString(),
                               reason)) {
            return fail("cannot save the set-up file " + m_options.file.string() + ": " + reason,
                        exitFailure);
        }
        return 0;
    }

    const CliOptions& m_options;
    core::SetupDocument m_document;
    LinkSession m_session;
    TerminalProgress m_progress;
    link::NoEventPump m_events;
    core::BoardComparison m_comparison;
};

}  // namespace

int runCompare(const CliOptions& options) {
    CompareRun run(options);
    return run.run();
}

}  // namespace varnox::cli
