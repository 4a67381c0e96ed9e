#pragma once

#include "BoardControl.h"
#include "Machine.h"

namespace varnox::sim {

// "alarm ...": raises the alarms the PC program shows, each in the cell it polls.
void addAlarmCommands(BoardControl& control, Board& board);

// "machine start|stop|speed|status": runs the machine behind the board.
void addMachineCommands(BoardControl& control, Machine& machine, const Board& board);

}  // namespace varnox::sim
