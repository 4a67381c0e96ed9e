#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "link/BoardType.h"

namespace varnox::core {

// One data record of a program image: its bytes and the board address of the first.
struct HexRecord {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const HexRecord&) const = default;
};

// Why an image was refused: the line (counted from 1) and what is wrong with it.
struct HexFault {
    enum class Kind {
        Damaged,        // not a sound record of this image
        Overlap,        // writes over bytes of an earlier record
        OutsideMemory,  // outside the board's program memory
    };
    std::size_t line = 0;
    std::string reason;
    Kind kind = Kind::Damaged;
    std::size_t overlappedLine = 0;  // an Overlap's earlier record
};

// A HEX file larger than this cannot be a 64 KiB image, whatever its record sizes.
constexpr std::size_t largestHexFile = 4 * 1024 * 1024;

// The data records of an Intel HEX image, in file order, or the first fault. Every line up
// to the end-of-file record must be a whole record with a correct checksum; only data,
// end-of-file, start-address (skipped) and zero extended-address records are taken, since
// the board's memory is 64 KiB. A record of 255 bytes is refused: in program mode its length
// byte would be taken for the attention byte that ends the mode. Lines after the end-of-file
// record are not looked at; a file without one is cut off and refused. Empty data records
// are dropped. No byte may be given twice, and with `memory` every byte must fall inside it.
std::variant<std::vector<HexRecord>, HexFault> parseHexImage(
    std::string_view text, const std::optional<link::ProgramMemoryRange>& memory = std::nullopt);

// ":10200000...CS" for `data` at `address`: upper-case digits, no line end.
std::string hexDataRecord(std::uint16_t address, std::span<const std::uint8_t> data);
inline constexpr std::string_view hexEndRecord = ":00000001FF";

// The byte as two upper-case hexadecimal digits.
std::string hexByte(std::uint8_t value);
// The address as a transfer shows it: four upper-case hexadecimal digits and "H" ("2000H").
std::string hexAddressText(std::uint32_t address);

}  // namespace varnox::core
