#pragma once

#include "CliOptions.h"
#include "LinkSession.h"

namespace varnox::cli {

// pls show, offset, single, pulse and clear on an open session. Returns the exit status: a
// command the link refuses with one of its boxes (a setpoint beyond the scale factor, say)
// gives 2, a link failure 1.
int runLimitSwitch(LinkSession& session, const CliOptions& options);

}  // namespace varnox::cli
