/*
 * Turns cell addresses into reads and writes of the byte array, choosing by the bit flag first and
 * then by the cell kind. The text overloads parse the address and reject bad input before anything
 * is written. The BoardAddress overloads take the address and value as given. Words are stored low
 * byte first through word() and setWord(). A double word is split at base 10000 into two such
 * words.
 */
#include "BoardMemory.h"

namespace varnox::sim {
namespace {

constexpr std::int64_t doubleWordBase = 10000;
constexpr std::int64_t wordTop = 65535;
// 65535 * 10000 + 9999 = 655359999: the high word holds up to 65535 and the low word at most 9999.
constexpr std::int64_t doubleWordTop = wordTop * doubleWordBase + (doubleWordBase - 1);

}  // namespace

bool BoardMemory::fits(const link::BoardAddress& address, std::int64_t value) {
    return value >= 0 && value <= largest(address);
}

std::int64_t BoardMemory::largest(const link::BoardAddress& address) {
    if (address.bit) return 1;
    switch (address.kind) {
        case link::CellKind::Byte:
            return 255;
        case link::CellKind::Word:
            return wordTop;
        case link::CellKind::DoubleWord:
            return doubleWordTop;
    }
    // Reached only for a kind that matches none of the enum's named values.
    return 0;
}

bool BoardMemory::setCell(std::string_view address, std::int64_t value) {
    const auto parsed = link::parseBoardAddress(address);
    if (!parsed) return false;
    // Turns any nonzero value into 1 before fits() runs, so a bit given 7 is set instead of
    // refused.
    if (parsed->bit) value = value != 0 ? 1 : 0;
    if (!fits(*parsed, value)) return false;
    // fits() has bounded the value to 0..655359999, which a uint32 holds.
    setCell(*parsed, static_cast<std::uint32_t>(value));
    return true;
}

void BoardMemory::setCell(const link::BoardAddress& address, std::uint32_t value) {
    const int at = address.byteNumber;
    if (address.bit) {
        const std::uint8_t old = m_bytes[at];
        // Changes only the addressed bit and keeps the others in the byte.
        m_bytes[at] = value != 0 ? old | address.mask() : old & ~address.mask();
        return;
    }
    switch (address.kind) {
        case link::CellKind::Byte:
            m_bytes[at] = static_cast<std::uint8_t>(value);
            break;
        case link::CellKind::Word:
            setWord(at, value);
            break;
        case link::CellKind::DoubleWord:
            // For 123456789, the low word at `at` gets 6789 and the word at at+2 gets 12345.
            setWord(at, value % doubleWordBase);
            setWord(at + 2, value / doubleWordBase);
            break;
    }
}

std::optional<std::int64_t> BoardMemory::cell(std::string_view address) const {
    const auto parsed = link::parseBoardAddress(address);
    if (!parsed) return std::nullopt;
    return cell(*parsed);
}

std::int64_t BoardMemory::cell(const link::BoardAddress& address) const {
    const int at = address.byteNumber;
    if (address.bit) return (m_bytes[at] & address.mask()) != 0 ? 1 : 0;
    switch (address.kind) {
        case link::CellKind::Byte:
            return m_bytes[at];
        case link::CellKind::Word:
            return word(at);
        case link::CellKind::DoubleWord:
            // Reverses the split: 12345 * 10000 + 6789 gives back 123456789.
            return word(at + 2) * doubleWordBase + word(at);
    }
    return 0;
}

std::uint16_t BoardMemory::word(int address) const {
    // The byte at `address` is the low half and the next byte is the high half.
    return static_cast<std::uint16_t>(m_bytes[address] | m_bytes[address + 1] << 8);
}

void BoardMemory::setWord(int address, std::uint32_t value) {
    m_bytes[address] = static_cast<std::uint8_t>(value & 0xFF);
    m_bytes[address + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

}  // namespace varnox::sim
