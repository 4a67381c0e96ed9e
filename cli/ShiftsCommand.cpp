/*
 * Prints the shift log of the program's data folder to standard output: a header line, then one
 * line per shift as core::shiftLogLine formats it. Damaged and left-out lines are only counted on
 * standard error; the command fails only on a read error or a failed write.
 */
#include "ShiftsCommand.h"

#include <iostream>

#include "Console.h"
#include "LinkSession.h"
#include "core/ShiftLog.h"

namespace varnox::cli {

int runShifts(const CliOptions& options) {
    const auto file = core::ShiftLog::fileIn(programPlaces(options).dataFolder());
    const core::ShiftLogRead read = core::readShiftLog(file);
    if (!read.error.empty()) {
        return fail("cannot read the shift log " + file.string() + ": " + read.error, exitFailure);
    }
    if (read.damagedLines > 0) {
        std::cerr << "varnox-cli: " << read.damagedLines << " damaged line"
                  << (read.damagedLines == 1 ? "" : "s") << " of " << file.string() << " skipped\n";
    }
    if (read.olderLeftOut > 0) {
        std::cerr << "varnox-cli: the " << read.olderLeftOut << " oldest shifts of "
                  << file.string() << " left out\n";
    }
    if (!printLine(std::string(core::shiftLogHeader))) return outputFailed();
    for (const auto& shift : read.shifts) {
        std::string line = core::shiftLogLine(shift);
        // Relies on every line from shiftLogLine ending in a two-character line end.
        line.resize(line.size() - 2);  // printLine ends the line itself
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

}  // namespace varnox::cli
