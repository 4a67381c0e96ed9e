#pragma once

#include "core/Places.h"
#include "link/RSComm.h"

namespace varnox::cli {

// ident: the program identity, firmware revision and current fault of the board, then the
// current and last communication network errors with their texts from the code text files,
// one value a line. Returns the exit status.
int runIdent(link::RSComm& link, const core::Places& places);

}  // namespace varnox::cli
