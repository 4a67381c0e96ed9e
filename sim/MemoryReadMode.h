#pragma once

#include <optional>

#include "ModeHandler.h"

namespace varnox::sim {

// Mode 1: the PC sends an address high byte (echoed) and low byte (answered with the data
// byte there), over and over.
class MemoryReadMode final : public ModeHandler {
public:
    explicit MemoryReadMode(Board& board) : m_board(board) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) override;
    bool atCommandBoundary() const override { return !m_high; }

private:
    Board& m_board;
    std::optional<std::uint8_t> m_high;
};

}  // namespace varnox::sim
