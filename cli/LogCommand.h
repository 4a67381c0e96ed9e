#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// log CELL... --interval SECONDS [--csv FILE] [--duration SECONDS] [--setup FILE]: samples the
// cells every interval until Ctrl-C or the duration is over, a CSV line each pass after a
// self-describing header. Returns the exit status.
int runLog(const CliOptions& options);

}  // namespace varnox::cli
