#include "SessionStatistics.h"

#include <iomanip>
#include <optional>

namespace varnox::cli {
namespace {

std::optional<core::LinkHealthReport> kept;

}  // namespace

void keepSessionStatistics(const core::LinkHealthReport& report) {
    kept = report;
}

void printSessionStatistics(std::ostream& out) {
    if (!kept) return;
    out << "varnox-cli: link statistics\n";
    for (const core::HealthRow& row : core::healthRows(*kept)) {
        // The rate of the last few seconds needs a longer look than one command.
        if (row.value == "-") continue;
        out << "  " << std::left << std::setw(24) << (std::string(row.caption) + ":") << row.value
            << '\n';
    }
    out << std::flush;
}

}  // namespace varnox::cli
