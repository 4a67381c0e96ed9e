/*
 * Turns a board address text into the byte, word, double-word or bit cell it names, or nothing.
 * parseBoardAddress chooses the form from the text: a trailing H goes to the hexadecimal parser, a
 * point to the dotted bit parser, and anything else to the parser keyed by the first letter. Each
 * parser refuses a cell that reaches past memoryTop.
 */
#include "BoardAddress.h"

#include <cctype>

#include "Numbers.h"

namespace varnox::link {
namespace {

constexpr int memoryTop = 65535;

std::optional<std::int64_t> hexNumber(std::string_view digits) {
    // More than eight digits is refused, so the 64-bit sum cannot overflow; empty digits name no
    // address.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const int nibble = std::isdigit(static_cast<unsigned char>(c))
                               ? c - '0'
                               : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        value = value * 16 + nibble;
    }
    return value;
}

// 201FH: the last two digits are the low byte, any before them the high byte.
std::optional<BoardAddress> parseHex(std::string_view digits) {
    // For "201F", lowAt is 2: the low byte "1F" is 31 and the high "20" is 32, giving 32*256+31 =
    // 8223. One or two digits are all low byte.
    const std::size_t lowAt = digits.size() >= 2 ? digits.size() - 2 : 0;
    const auto low = hexNumber(digits.substr(lowAt));
    if (!low) return std::nullopt;
    std::int64_t high = 0;
    if (lowAt > 0) {
        const auto parsed = hexNumber(digits.substr(0, lowAt));
        if (!parsed) return std::nullopt;
        high = *parsed;
    }
    const std::int64_t number = high * 256 + *low;
    if (number > memoryTop) return std::nullopt;
    return BoardAddress{CellKind::Byte, static_cast<int>(number), std::nullopt};
}

// B36.0: the byte number runs from the second character to just before the point, the bit
// is the last character, whatever the first character is.
std::optional<BoardAddress> parseDotted(std::string_view text) {
    if (text.size() < 3) return std::nullopt;
    const char bitChar = text.back();
    if (bitChar < '0' || bitChar > '7') return std::nullopt;
    // The substring drops the first character and the point and bit, so B36.0 leaves "36".
    const std::int64_t number = leadingInteger(text.substr(1, text.size() - 3));
    if (number < 0 || number > memoryTop) return std::nullopt;
    return BoardAddress{CellKind::Byte, static_cast<int>(number), bitChar - '0'};
}

std::optional<BoardAddress> parseByKind(std::string_view text) {
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    const std::int64_t number = leadingInteger(text.substr(1));
    BoardAddress address;
    switch (kind) {
        case 'B':
            address.kind = CellKind::Byte;
            break;
        case 'W':
            address.kind = CellKind::Word;
            break;
        case 'D':
            address.kind = CellKind::DoubleWord;
            break;
        case 'F':
            // Flags are numbered from bit 0 of byte 32 upwards.
            if (number < 0 || number > (memoryTop - 32) * 8 + 7) return std::nullopt;
            return BoardAddress{CellKind::Byte, static_cast<int>(32 + number / 8),
                                static_cast<int>(number % 8)};
        default:
            // An unknown first letter yields byte cell 32, whatever follows it.
            return BoardAddress{CellKind::Byte, 32, std::nullopt};
    }
    // The whole cell must fit: W65535 is refused because its second byte would be 65536.
    if (number < 0 || number + address.size() - 1 > memoryTop) return std::nullopt;
    address.byteNumber = static_cast<int>(number);
    return address;
}

}  // namespace

std::optional<BoardAddress> parseBoardAddress(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.back() == 'H' || text.back() == 'h') return parseHex(text.substr(0, text.size() - 1));
    if (text.find('.') != std::string_view::npos) return parseDotted(text);
    return parseByKind(text);
}

}  // namespace varnox::link
