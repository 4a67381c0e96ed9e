#pragma once

#include "ShellContext.h"

namespace varnox::shell {

// The R6830 port the PC cable must be plugged into: the PROG PORT for the machine screens
// and transfers, the CAL PORT for the PMT set-up.
enum class CablePort { Prog, Cal };

// Reads the port's identity cell (B595 reads 170 on the PROG PORT, B95 reads 85 on the CAL
// PORT). On a mismatch asks the user to move the cable: Retry returns false so the caller
// checks again next time; Cancel switches the program OFFLINE and returns false.
bool cableOnPort(ShellContext& context, CablePort port);

}  // namespace varnox::shell
