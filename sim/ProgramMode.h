#pragma once

#include <cstdint>
#include <memory>

#include "ModeHandler.h"

namespace varnox::sim {

// Mode 3, taken only while byte 8181 holds the load request: the PC sends program records
// (length, address high, address low, the data bytes) back to back, and the board stores the
// data and answers each record once, with the sum of its bytes modulo 256. Inside a record
// 0xFF is data; between records it ends the mode and is answered 0x55.
class ProgramMode final : public ModeHandler {
public:
    static constexpr std::uint8_t modeByte = 3;
    // Answers an attention byte the board will not take while the exit is refused.
    static constexpr std::uint8_t exitRefused = 0x00;

    explicit ProgramMode(Board& board) : m_board(board) {}
    // The handler, or none when the board is not ready for a program.
    static std::unique_ptr<ModeHandler> enter(Board& board);

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) override;
    bool atCommandBoundary() const override;

private:
    enum class Step { Length, High, Low, Data };

    void endRecord(std::vector<std::uint8_t>& answers);

    Board& m_board;
    Step m_step = Step::Length;
    std::uint8_t m_length = 0;
    std::uint16_t m_address = 0;
    std::uint8_t m_stored = 0;
    unsigned m_sum = 0;
    std::uint64_t m_records = 0;
};

}  // namespace varnox::sim
