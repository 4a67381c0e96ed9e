#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "link/BoardAddress.h"

namespace varnox::sim {

// The board's 64 KiB of byte memory, with the cell encodings the PC uses: a word is low byte
// first, a double word is two base-10000 words (low word first), a bit cell is one bit.
class BoardMemory {
public:
    static constexpr std::size_t size = 65536;

    BoardMemory() { m_bytes.fill(0); }

    std::uint8_t byte(std::uint16_t address) const { return m_bytes[address]; }
    void setByte(std::uint16_t address, std::uint8_t value) { m_bytes[address] = value; }

    // False when the address names no cell or the value does not fit it (byte 0-255, word
    // 0-65535, double word 0-655359999); memory is then left alone. A bit cell is set by any
    // value but 0.
    bool setCell(std::string_view address, std::int64_t value);
    // For a value that fits() the cell.
    void setCell(const link::BoardAddress& address, std::uint32_t value);
    std::optional<std::int64_t> cell(std::string_view address) const;
    std::int64_t cell(const link::BoardAddress& address) const;

    // Whether the value is one the cell can hold; a bit cell holds only 0 and 1.
    static bool fits(const link::BoardAddress& address, std::int64_t value);
    // The largest value the cell holds; counters wrap past it to 0.
    static std::int64_t largest(const link::BoardAddress& address);

private:
    std::uint16_t word(int address) const;
    void setWord(int address, std::uint32_t value);

    std::array<std::uint8_t, size> m_bytes;
};

}  // namespace varnox::sim
