#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// upload and download: one parameter group between the board and a set-up file, with a
// progress bar on a terminal and Ctrl-C to stop. An upload saves the file only when the
// whole group was read. Returns the exit status.
int runTransfer(const CliOptions& options);

// export: the shift data of a set-up file as the 40-line text file; no link. Returns the
// exit status.
int runExport(const CliOptions& options);

}  // namespace varnox::cli
