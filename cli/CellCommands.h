#pragma once

#include "CliOptions.h"
#include "link/RSComm.h"

namespace varnox::cli {

// read, write and watch: board cells by their addresses. Each returns the exit status.
int runRead(link::RSComm& link, const CliOptions& options);
int runWrite(link::RSComm& link, const CliOptions& options);
// Passes until --count or Ctrl-C.
int runWatch(link::RSComm& link, const CliOptions& options);

}  // namespace varnox::cli
