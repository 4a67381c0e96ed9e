#pragma once

#include "Board.h"
#include "BoardControl.h"

namespace varnox::sim {

// "mem START LEN", "load-hex FILE", "save START LEN FILE": board memory shown, loaded from
// and saved to Intel HEX files.
void addMemoryCommands(BoardControl& control, Board& board);

}  // namespace varnox::sim
