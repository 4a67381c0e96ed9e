#pragma once

#include "CliOptions.h"

namespace varnox::cli {

// ports: the serial devices present, the port table and the settings file's port; with
// --map N DEVICE, only maps port N to the device (by its stable name when it has one).
// Returns the exit status.
int runPorts(const CliOptions& options);

}  // namespace varnox::cli
