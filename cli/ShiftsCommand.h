#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// shifts: the shift log as CSV, header first, oldest shift first. Damaged lines are skipped
// and counted on standard error. Needs no link. Returns the exit status.
int runShifts(const CliOptions& options);

}  // namespace varnox::cli
