#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// program dump: asks for confirmation (or takes --yes), then dumps the program set into the
// board; Ctrl-C cannot stop it once begun. program upload: reads the board's program into
// the set, writing its files only when the whole program was read; Ctrl-C stops it. Both
// show a progress bar on a terminal. Returns the exit status.
int runProgramTransfer(const CliOptions& options);

}  // namespace varnox::cli
