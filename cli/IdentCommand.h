#pragma once

#include "link/RSComm.h"

namespace varnox::cli {

// ident: the program identity, firmware revision and current fault of the board, one value a
// line. Returns the exit status.
int runIdent(link::RSComm& link);

}  // namespace varnox::cli
