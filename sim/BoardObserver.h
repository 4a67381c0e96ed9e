#pragma once

#include <cstdint>

namespace varnox::sim {

// A model of the machine behind the board. The board tells it when it is about to be looked
// at, so memory can be brought up to the present lazily, and when the PC has stored a byte,
// so the board can act on a command cell before it answers again.
class BoardObserver {
public:
    virtual ~BoardObserver() = default;

    virtual void catchUp() = 0;
    virtual void written(std::uint16_t address) = 0;
};

}  // namespace varnox::sim
