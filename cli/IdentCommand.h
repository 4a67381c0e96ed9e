#pragma once

#include <filesystem>

#include "link/RSComm.h"

namespace varnox::cli {

// ident: the program identity, firmware revision and current fault of the board, then the
// current and last communication network errors with their texts from the program folder's
// code file, one value a line. Returns the exit status.
int runIdent(link::RSComm& link, const std::filesystem::path& programFolder);

}  // namespace varnox::cli
