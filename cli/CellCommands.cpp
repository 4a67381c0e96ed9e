/*
 * Runs the command line's read, write and watch commands over an open RSComm link and turns each
 * outcome into an exit status. Read and watch share readAll, which reads the addresses in the
 * given order and stops at the first failed read, so a failure never prints a partial set of
 * values. Watch repeats that pass, waiting the interval between passes, until --count passes are
 * done or an interrupt arrives.
 */
#include "CellCommands.h"

#include <optional>

#include "Console.h"
#include "Interrupt.h"

namespace varnox::cli {
namespace {

// One value per address; empty when a read failed.
std::optional<std::vector<std::string>> readAll(link::RSComm& link,
                                                const std::vector<std::string>& addresses) {
    std::vector<std::string> values;
    for (const auto& address : addresses) {
        const link::BoardRead read = link.readCell(address);
        if (!read.value) {
            // The message is printed here, so callers only pass exitFailure on without a second
            // message.
            fail("cannot read " + address, exitFailure);
            return std::nullopt;
        }
        values.push_back(read.text());
    }
    return values;
}

}  // namespace

int runRead(link::RSComm& link, const CliOptions& options) {
    const auto values = readAll(link, options.addresses);
    if (!values) return exitFailure;
    for (const auto& value : *values) {
        if (!printLine(value)) return outputFailed();
    }
    return 0;
}

int runWrite(link::RSComm& link, const CliOptions& options) {
    // Only the first address is used; the parser gives write exactly one.
    switch (link.RSWrite(options.addresses.front(), options.value)) {
        case link::RSComm::WriteResult::Written:
            return 0;
        case link::RSComm::WriteResult::Refused:
            return exitRefused;
        case link::RSComm::WriteResult::Failed:
            break;
    }
    return fail("cannot write " + options.addresses.front(), exitFailure);
}

int runWatch(link::RSComm& link, const CliOptions& options) {
    installInterruptHandler();
    // Without --count the loop runs until interrupted.
    for (long long pass = 0; !options.count || pass < *options.count; ++pass) {
        // The wait comes before every pass but the first, so the first values print at once; an
        // interrupt during the wait ends the loop with status 0.
        if (pass > 0 && interruptedWithin(options.intervalMs)) break;
        const auto values = readAll(link, options.addresses);
        if (!values) return exitFailure;
        std::string line;
        // Values are joined by single spaces, one line per pass.
        for (const auto& value : *values) line += (line.empty() ? "" : " ") + value;
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

}  // namespace varnox::cli
