#pragma once

#include "ModeHandler.h"

namespace varnox::sim {

// Mode 2: the PC sends an address high byte, low byte and data byte; the board echoes each
// and stores the data byte, over and over.
class MemoryWriteMode final : public ModeHandler {
public:
    explicit MemoryWriteMode(Board& board) : m_board(board) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) override;
    bool atCommandBoundary() const override { return m_step == Step::High; }

private:
    enum class Step { High, Low, Data };

    Board& m_board;
    Step m_step = Step::High;
    std::uint16_t m_address = 0;
};

}  // namespace varnox::sim
