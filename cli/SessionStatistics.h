#pragma once

#include <ostream>

#include "core/LinkHealth.h"

namespace varnox::cli {

// --stats: the link session keeps its counts as it closes, and they are printed once the
// command has ended (after its own messages), whether it succeeded, failed or was stopped.
void keepSessionStatistics(const core::LinkHealthReport& report);

// The counts kept, a line each under a heading; nothing when no link session ran.
void printSessionStatistics(std::ostream& out);

}  // namespace varnox::cli
