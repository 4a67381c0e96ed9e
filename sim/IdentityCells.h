#pragma once

#include "Board.h"
#include "BoardControl.h"

namespace varnox::sim {

// What a board keeps about itself and the PC's target board window shows: the identity area
// a program dump stamps (program name, checksum, revision), the firmware revision, the fault
// and network error codes, the network addresses and the real-time clock.

// A board with a program loaded, no fault, network addresses 1 and 2, and its clock at
// 12:00:00 on 01-01-07 (varnox-board starts so; --set and set change it).
void presetIdentity(BoardMemory& memory);

// "ident NAME CHECKSUM REVISION" stamps a program's identity; "fault-code CODE" raises an
// internal fault.
void addIdentityCommands(BoardControl& control, Board& board);

}  // namespace varnox::sim
