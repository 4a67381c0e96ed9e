/*
 * Reads and writes Intel HEX text for a 64 KiB memory. decodeRecord turns one line into its bytes,
 * checking digits, length and checksum. readIntelHex walks the lines, keeps data records as
 * HexBlocks, allows extended-address records only when they are zero, and stops at the end record;
 * any error names the line. intelHexOf writes memory as 16-byte data records followed by the end
 * record.
 */
#include "IntelHex.h"

#include <cstdio>
#include <optional>

namespace varnox::sim {
namespace {

constexpr std::size_t bytesPerRecord = 16;

int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The record's bytes (count, address, type, data, checksum), or the reason it is no record.
std::variant<std::vector<std::uint8_t>, std::string> decodeRecord(std::string_view line) {
    if (line.empty() || line[0] != ':') return std::string("no ':' at the start");
    line.remove_prefix(1);
    if (line.size() % 2 != 0) return std::string("an odd number of digits");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < line.size(); i += 2) {
        const int high = nibble(line[i]);
        const int low = nibble(line[i + 1]);
        if (high < 0 || low < 0) return std::string("not a hexadecimal digit");
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    // A record is the count, two address bytes, the type, the data and the checksum, so it has
    // count + 5 bytes. For example, ":00000001FF" has 5 bytes with a count of 0.
    if (bytes.size() < 5 || bytes.size() != bytes[0] + 5u) return std::string("wrong length");
    std::uint8_t sum = 0;
    // All the bytes, checksum included, must sum to 0 modulo 256. For ":00000001FF", 0x01 + 0xFF =
    // 0x100, which gives 0.
    for (const std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0) return std::string("wrong checksum");
    return bytes;
}

}  // namespace

std::variant<std::vector<HexBlock>, std::string> readIntelHex(std::string_view text) {
    std::vector<HexBlock> blocks;
    for (std::size_t number = 1; !text.empty(); ++number) {
        std::string_view line = text.substr(0, text.find('\n'));
        // When there is no newline, find() returns npos and line is the rest of the text; min then
        // keeps remove_prefix from going past the end.
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        const auto decoded = decodeRecord(line);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (const auto* reason = std::get_if<std::string>(&decoded)) return where + *reason;
        const auto& record = std::get<std::vector<std::uint8_t>>(decoded);
        const std::uint16_t address = static_cast<std::uint16_t>(record[1] << 8 | record[2]);
        const std::size_t count = record[0];
        switch (record[3]) {
            case 0x00:
                // The sum is taken in size_t, so a block that runs past the end of memory is
                // caught instead of wrapping round to address 0.
                if (address + count > BoardMemory::size) return where + "past address FFFF";
                blocks.push_back({address, {record.begin() + 4, record.begin() + 4 + count}});
                break;
            case 0x01:
                return blocks;
            case 0x02:
            case 0x04:
                // Only a two-byte zero base is accepted; any other base would put the data above
                // 64 KiB.
                if (count != 2 || record[4] != 0 || record[5] != 0) {
                    return where + "an address beyond 64 KiB";
                }
                break;
            case 0x03:
            // Start-address records carry nothing to load and are skipped.
            case 0x05:
                break;
            default:
                return where + "an unknown record type";
        }
    }
    // Text that runs out before a type 01 record is refused, even if every line was valid.
    return std::string("no end record");
}

std::string intelHexOf(const BoardMemory& memory, std::uint16_t start, std::size_t length) {
    std::string text;
    char digits[3];
    const auto put = [&](unsigned value, std::uint8_t& sum) {
        std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
        text += digits;
        sum = static_cast<std::uint8_t>(sum + value);
    };
    for (std::size_t done = 0; done < length; done += bytesPerRecord) {
        const std::size_t count = std::min(bytesPerRecord, length - done);
        const std::size_t address = start + done;
        std::uint8_t sum = 0;
        text += ':';
        // sum gathers the count, the address, the type and the data. The checksum is its two's
        // complement, so 0x34 gives 0xCC.
        put(static_cast<unsigned>(count), sum);
        put(static_cast<unsigned>(address >> 8), sum);
        put(static_cast<unsigned>(address), sum);
        put(0, sum);
        for (std::size_t i = 0; i < count; ++i) {
            put(memory.byte(static_cast<std::uint16_t>(address + i)), sum);
        }
        // put() adds into whatever sum it is given, so the checksum byte goes into a throwaway
        // one.
        std::uint8_t ignored = 0;
        put(static_cast<std::uint8_t>(-sum), ignored);
        text += "\r\n";
    }
    return text + ":00000001FF\r\n";
}

}  // namespace varnox::sim
