#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// Exit status of a comparison whose group differs between the board and the file.
constexpr int exitDiffers = 3;

// compare: one group between the board and a set-up file, as a table of the rows that
// differ (every row with --all). --write and --take carry out choices as the compare window's
// Apply does, save the file if it took values, and compare again. Returns 0 when the group
// is equal, exitDiffers when it is not, 1 when the link or the file failed, 2 for a row
// the group does not have.
int runCompare(const CliOptions& options);

}  // namespace varnox::cli
