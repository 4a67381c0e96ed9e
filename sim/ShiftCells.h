#pragma once

#include <cstddef>

#include "BoardMemory.h"
#include "link/Clock.h"

namespace varnox::sim {

// The shift records a real board keeps: the current shift's totals and rejects per pocket,
// the last shift's copy of them, and the rejects per pocket since the operator last reset
// them.
namespace shift {

inline constexpr std::size_t pockets = 12;

// Counts cans of the current shift and rejects per pocket into every record that keeps them.
void count(BoardMemory& memory, std::int64_t good, std::int64_t rejected);
void countPocket(BoardMemory& memory, std::size_t pocket, std::int64_t rejects);
// End of shift: the current shift becomes the last shift and starts again from 0.
void transfer(BoardMemory& memory);
// The operator's reset of the rejects per pocket.
void resetRejects(BoardMemory& memory);

}  // namespace shift

// A flag the PC holds at 1 for as long as a button is pressed: the board acts once when it
// goes from 0 to 1 and leaves it for the PC to lower.
class MomentaryFlag {
public:
    explicit MomentaryFlag(const char* address);
    // Whether the write to byte `address` has just raised the flag.
    bool raisedBy(const BoardMemory& memory, std::uint16_t address);

private:
    link::BoardAddress m_flag;
    bool m_held = false;
};

// The inputs and outputs a running machine keeps moving: the drive-on and control-power
// inputs, the lamp current sensors, and the sync timing channel and its output blinking
// twice a second.
void showMachineIo(BoardMemory& memory, bool running, link::Duration now);

}  // namespace varnox::sim
