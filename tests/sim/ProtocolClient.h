#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "sim/Board.h"

namespace varnox::sim {

// The PC's side of the byte protocol, straight on a Board: every access selects its mode
// afresh, and a bit cell is written as the link writes it, its byte read, changed and
// written back.
class ProtocolClient {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit ProtocolClient(Board& board) : m_board(board) {}

    void write(std::uint16_t address, std::uint8_t value) {
        select(memoryWrite);
        for (const std::uint8_t byte : {high(address), low(address), value}) {
            EXPECT_EQ(m_board.receive(byte), Bytes{byte}) << "writing " << address;
        }
    }

    std::uint8_t read(std::uint16_t address) {
        select(memoryRead);
        EXPECT_EQ(m_board.receive(high(address)), Bytes{high(address)}) << "reading " << address;
        const Bytes answer = m_board.receive(low(address));
        EXPECT_EQ(answer.size(), 1u) << "reading " << address;
        return answer.empty() ? 0 : answer[0];
    }

    int readWord(std::uint16_t address) {
        const int lowByte = read(address);
        return lowByte | read(static_cast<std::uint16_t>(address + 1)) << 8;
    }

    // "F75", "B36.6": sets the bit or clears it.
    void writeBit(std::string_view cell, bool value) {
        const auto address = link::parseBoardAddress(cell);
        ASSERT_TRUE(address && address->bit) << cell;
        const auto at = static_cast<std::uint16_t>(address->byteNumber);
        const std::uint8_t old = read(at);
        write(at,
              static_cast<std::uint8_t>(value ? old | address->mask() : old & ~address->mask()));
    }

    bool readBit(std::string_view cell) {
        const auto address = link::parseBoardAddress(cell);
        EXPECT_TRUE(address && address->bit) << cell;
        return address && (read(static_cast<std::uint16_t>(address->byteNumber)) & address->mask());
    }

private:
    static constexpr std::uint8_t memoryRead = 1;
    static constexpr std::uint8_t memoryWrite = 2;

    static std::uint8_t high(std::uint16_t address) { return address >> 8; }
    static std::uint8_t low(std::uint16_t address) { return address & 0xFF; }

    void select(std::uint8_t mode) {
        EXPECT_EQ(m_board.receive(Board::attentionByte), Bytes{Board::acknowledge});
        EXPECT_EQ(m_board.receive(mode), Bytes{Board::acknowledge});
    }

    Board& m_board;
};

}  // namespace varnox::sim
