#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnox::link {

enum class CellKind { Byte, Word, DoubleWord };

// A cell of the board's 64 KiB memory named by a board address text such as B34, W628,
// D1100, F18, B36.0 or 201FH. Bit cells are byte cells with a bit.
struct BoardAddress {
    CellKind kind = CellKind::Byte;
    int byteNumber = 0;
    std::optional<int> bit;

    int size() const { return kind == CellKind::Byte ? 1 : kind == CellKind::Word ? 2 : 4; }
    std::uint8_t mask() const { return bit ? static_cast<std::uint8_t>(1u << *bit) : 0; }
    bool operator==(const BoardAddress&) const = default;
};

// Nothing when the text names no cell of the board: a number above 65535, a cell that runs
// past the end of memory, a bit other than 0 to 7, or a hexadecimal form with other digits.
std::optional<BoardAddress> parseBoardAddress(std::string_view text);

}  // namespace varnox::link
