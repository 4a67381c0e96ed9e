/*
 * Reads an Intel HEX text into data records and writes data records back as HEX text.
 * parseHexImage splits the text at '\n' and hands each line to parseLine, which decodes the
 * digits, checks the length and checksum, and lets typedRecord decide whether the line is data,
 * nothing, the end or refused. Each data record then passes placementFault, which checks it
 * against the optional program memory range and against a 64 KiB table naming the line that gave
 * each byte, so an overlap can name the earlier line. The first refusal stops the parse, and the
 * end-of-file record returns what was gathered.
 */
#include "HexRecords.h"

#include <optional>

namespace varnox::core {
namespace {

// The fourth decoded byte of a record, after the length byte and the two address bytes.
enum RecordType : std::uint8_t {
    dataRecord = 0,
    endOfFileRecord = 1,
    extendedSegmentAddress = 2,
    startSegmentAddress = 3,
    extendedLinearAddress = 4,
    startLinearAddress = 5,
};

// Length, address high and low, type, then the data, then the checksum.
constexpr std::size_t headerBytes = 4;
// One slot per 16-bit address: the size of the table of giving lines and the limit a data record's
// end must not pass.
constexpr std::size_t memorySize = 0x10000;
// Compared with the length byte only after the length and checksum checks, so a damaged line of
// that length is reported as damaged.
constexpr std::uint8_t attentionLength = 0xFF;

// Either case gives the same value ('b' and 'B' are 11); a blank or any other character gives
// nothing.
std::optional<std::uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

// The bytes after the ':', or nothing when a character is not a hexadecimal digit or one is
// left over.
std::optional<std::vector<std::uint8_t>> recordBytes(std::string_view digits) {
    // An odd digit count leaves half a byte, so ":0" is refused before any digit is looked at.
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const auto high = hexDigit(digits[i]);
        const auto low = hexDigit(digits[i + 1]);
        if (!high || !low) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
    }
    return bytes;
}

// The sum modulo 256, so a whole record including its checksum byte sums to 0 when the checksum is
// right: 0x42 + 0xBE wraps to 0x00.
std::uint8_t byteSum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (const std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>(sum);
}

// What one line holds: a data record to send, nothing to send, the end of the image, or why
// it is refused.
struct LineOutcome {
    // Skipped by default, so a bare `return {}` in typedRecord means a sound line with nothing to
    // keep.
    enum class Kind { Data, Skipped, End, Refused } kind = Kind::Skipped;
    HexRecord record{};
    std::string reason{};
};

LineOutcome refused(std::string reason) {
    return {LineOutcome::Kind::Refused, {}, std::move(reason)};
}

// `data` views the caller's byte buffer; only a Data outcome copies it into a record.
LineOutcome typedRecord(std::uint8_t type, std::uint16_t address,
                        std::span<const std::uint8_t> data) {
    switch (type) {
        case dataRecord:
            // The end is checked on the sum before any truncation: at FFF0H, 16 bytes reach
            // exactly 0x10000 and pass, while 17 bytes give 0x10001 and are refused.
            if (address + data.size() > memorySize) return refused("runs past address FFFFH");
            // An empty data record is dropped here, so placementFault only ever sees at least one
            // byte.
            if (data.empty()) return {};
            return {LineOutcome::Kind::Data, {address, {data.begin(), data.end()}}};
        case endOfFileRecord:
            return {LineOutcome::Kind::End};
        case extendedSegmentAddress:
        case extendedLinearAddress:
            if (data.size() != 2) return refused("extended address record of the wrong length");
            // Only an upper address of zero is taken, which keeps every address in the first 64
            // KiB; the record adds nothing to the image.
            if (data[0] != 0 || data[1] != 0) return refused("addresses beyond 64 KiB");
            return {};
        case startSegmentAddress:
        case startLinearAddress:
            // Start addresses are taken whatever their length or contents, and nothing of them is
            // kept.
            return {};
        default:
            // The type appears in the reason as two digits: type 6 gives "unknown record type 06".
            return refused("unknown record type " + hexByte(type));
    }
}

LineOutcome parseLine(std::string_view line) {
    // One trailing carriage return is dropped so CRLF text reads like LF text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() != ':') return refused("does not begin with \":\"");
    const auto bytes = recordBytes(line.substr(1));
    if (!bytes) return refused("holds a character that is not a hexadecimal digit");
    // The bytes must be the header, as many data bytes as the length byte says, and one checksum:
    // ":0100000041BE" decodes to 6 bytes, 4 + 1 + 1; the first test also keeps the length byte
    // from being read in a too-short line.
    if (bytes->size() < headerBytes + 1 || bytes->size() != headerBytes + (*bytes)[0] + 1) {
        return refused("its length does not match its length byte");
    }
    // Checked only after the length, so the sum covers exactly one record.
    if (byteSum(*bytes) != 0) return refused("wrong record checksum");
    if ((*bytes)[0] == attentionLength) return refused("a record of 255 bytes");
    // The high byte comes first: bytes 20 00 give address 2000H.
    const auto address = static_cast<std::uint16_t>((*bytes)[1] << 8 | (*bytes)[2]);
    // The length check above has shown that the buffer holds this many bytes after the header.
    const std::span<const std::uint8_t> data(bytes->data() + headerBytes, (*bytes)[0]);
    return typedRecord((*bytes)[3], address, data);
}

// The line that gave each byte of the image so far; 0 for none.
using ByteLines = std::vector<std::size_t>;

// A record that would write over an earlier one, or outside the program memory.
std::optional<HexFault> placementFault(const HexRecord& record, std::size_t line,
                                       const std::optional<link::ProgramMemoryRange>& memory,
                                       ByteLines& lineOf) {
    // Kept in 32 bits so a record ending at FFFFH gives last 0xFFFF without wrapping.
    const std::uint32_t first = record.address;
    const std::uint32_t last = first + static_cast<std::uint32_t>(record.data.size()) - 1;
    // The memory range is checked before the overlap scan, so a record that is both outside and
    // overlapping is reported as outside.
    if (memory && (first < memory->first || last > memory->last())) {
        return HexFault{line, "outside the program memory", HexFault::Kind::OutsideMemory};
    }
    // Every byte is checked before any is marked, so a refused record leaves the table as it was;
    // the lowest overlapped address names the earlier line.
    for (std::uint32_t address = first; address <= last; ++address) {
        if (lineOf[address] != 0) {
            return HexFault{line, "overlaps line " + std::to_string(lineOf[address]),
                            HexFault::Kind::Overlap, lineOf[address]};
        }
    }
    // Line numbers start at 1, which keeps 0 free to mean no byte yet.
    for (std::uint32_t address = first; address <= last; ++address) lineOf[address] = line;
    return std::nullopt;
}

}  // namespace

std::variant<std::vector<HexRecord>, HexFault> parseHexImage(
    std::string_view text, const std::optional<link::ProgramMemoryRange>& memory) {
    std::vector<HexRecord> records;
    // A fresh table of 65536 entries for each call, so separate parses never see each other's
    // bytes.
    ByteLines lineOf(memorySize, 0);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without '\n' is still read; the text is then empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Every line is counted, skipped ones too, so a fault names the line as an editor would.
        ++lineNumber;
        LineOutcome outcome = parseLine(line);
        switch (outcome.kind) {
            case LineOutcome::Kind::Data:
                if (auto fault = placementFault(outcome.record, lineNumber, memory, lineOf)) {
                    return std::move(*fault);
                }
                records.push_back(std::move(outcome.record));
                break;
            case LineOutcome::Kind::Skipped:
                break;
            case LineOutcome::Kind::End:
                // Whatever follows the end-of-file record is never read.
                return records;
            case LineOutcome::Kind::Refused:
                // A refused line takes HexFault's default kind, Damaged.
                return HexFault{lineNumber, std::move(outcome.reason)};
        }
    }
    // The text ran out first; the line is the count read, 0 for an empty text.
    return HexFault{lineNumber, "no end-of-file record"};
}

std::string hexByte(std::uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // High nibble then low: 0xA5 gives "A5".
    return {digits[value >> 4], digits[value & 0x0F]};
}

std::string hexAddressText(std::uint32_t address) {
    // Only the low 16 bits are shown: 0x12000 gives "2000H".
    return hexByte(static_cast<std::uint8_t>(address >> 8)) +
           hexByte(static_cast<std::uint8_t>(address & 0xFF)) + "H";
}

std::string hexDataRecord(std::uint16_t address, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()),
                                    static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address & 0xFF), dataRecord};
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The two's complement of the byte sum, cut to 8 bits, makes the record sum to 0: data 41 at
    // 0000H sums 0x42 and gets checksum BE; a sum of 0 gives 0x100, cut to 00.
    bytes.push_back(static_cast<std::uint8_t>(0x100 - byteSum(bytes)));
    std::string record = ":";
    for (const std::uint8_t b : bytes) record += hexByte(b);
    return record;
}

}  // namespace varnox::core
