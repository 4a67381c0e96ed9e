#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// journal: the change journal as CSV, header first, oldest entry first; with --since, only
// the entries made at that time or later. Damaged lines are skipped and counted on standard
// error. Needs no link. Returns the exit status.
int runJournal(const CliOptions& options);

}  // namespace varnox::cli
