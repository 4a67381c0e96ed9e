#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// upload and download: one parameter group between the board and a set-up file, with a
// progress bar on a terminal and Ctrl-C to stop, verified unless --no-verify. An upload saves
// the file only when the whole group was read; a download first keeps the board's values as
// a snapshot for undo. Returns the exit status.
int runTransfer(const CliOptions& options);

// undo prog|cal|pls: writes the newest snapshot of the group back, verified (pls: the limit
// switch alone, from the newest PROG snapshot). Returns the exit status.
int runUndo(const CliOptions& options);

// export: the shift data of a set-up file as the 40-line text file; no link. Returns the
// exit status.
int runExport(const CliOptions& options);

}  // namespace varnox::cli
