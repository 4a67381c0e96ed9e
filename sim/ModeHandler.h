#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace varnox::sim {

class Board;

// One of the board's modes, entered by its mode byte after attention. The board hands it
// every byte except an attention byte that falls on a command boundary.
class ModeHandler {
public:
    virtual ~ModeHandler() = default;

    // Acts on one byte from the PC and appends the board's answers, if any, to `answers`.
    virtual void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) = 0;

    // True between commands, where 0xFF means attention; inside a command 0xFF is data.
    virtual bool atCommandBoundary() const = 0;
};

// Makes a fresh handler each time its mode is entered; the handler may keep the board. A
// mode the board will not enter now makes none: its mode byte is answered as unknown.
using ModeFactory = std::function<std::unique_ptr<ModeHandler>(Board&)>;

}  // namespace varnox::sim
