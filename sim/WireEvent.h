#pragma once

#include <cstdint>

#include "Direction.h"
#include "link/Clock.h"

namespace varnox::sim {

// One byte on the line between the PC and the board, stamped with the fake clock's time:
// a byte to the board when the PC wrote it, a byte from the board when it reaches the PC.
struct WireEvent {
    link::Duration at{0};
    Direction direction = Direction::ToBoard;
    std::uint8_t byte = 0;

    bool operator==(const WireEvent&) const = default;
};

}  // namespace varnox::sim
