#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "BoardMemory.h"

namespace varnox::sim {

// A run of bytes of an Intel HEX image, at its board address.
struct HexBlock {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;
};

// The data of an Intel HEX text for a 64 KiB memory (data, end, start-address and zero
// extended-address records), up to its end record; or why it cannot be loaded, as
// "line 3: wrong checksum".
std::variant<std::vector<HexBlock>, std::string> readIntelHex(std::string_view text);

// Memory from `start`, `length` bytes, as Intel HEX: records of 16 bytes, upper-case digits,
// CR LF after each line, then the end record.
std::string intelHexOf(const BoardMemory& memory, std::uint16_t start, std::size_t length);

}  // namespace varnox::sim
