/*
 * Reads the journal file in the program's data folder. A read error ends the command; damaged
 * lines are only counted on standard error. The entries are filtered by --since when it is given,
 * then printed as a header line and one line per entry.
 */
#include "JournalCommand.h"

#include <iostream>

#include "Console.h"
#include "LinkSession.h"
#include "core/Journal.h"

namespace varnox::cli {
namespace {

std::string withoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

int runJournal(const CliOptions& options) {
    const auto file = core::Journal::fileIn(programPlaces(options).dataFolder());
    const core::JournalRead read = core::readJournal(file);
    if (!read.error.empty()) {
        return fail("cannot read the journal " + file.string() + ": " + read.error, exitFailure);
    }
    if (read.damagedLines > 0) {
        std::cerr << "varnox-cli: " << read.damagedLines << " damaged line"
                  << (read.damagedLines == 1 ? "" : "s") << " of " << file.string() << " skipped\n";
    }
    const auto entries =
        options.since ? core::entriesSince(read.entries, *core::parseJournalTime(*options.since))
                      : read.entries;
    if (!printLine(std::string(core::journalHeader))) return outputFailed();
    for (const auto& entry : entries) {
        // The line end is stripped because printLine adds its own; "a,b\r\n" becomes "a,b".
        if (!printLine(withoutLineEnd(core::journalLine(entry)))) return outputFailed();
    }
    return 0;
}

}  // namespace varnox::cli
