#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/HexRecords.h"

namespace varnox::testing {

// A HEX file of data records and the end record, CR LF after each line.
inline std::string hexFile(const std::vector<core::HexRecord>& records) {
    std::string text;
    for (const auto& r : records) text += core::hexDataRecord(r.address, r.data) + "\r\n";
    return text + std::string(core::hexEndRecord) + "\r\n";
}

// `count` bytes that differ from their neighbours, 0xFF among them.
inline std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint8_t seed = 0) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 37);
    return bytes;
}

}  // namespace varnox::testing
