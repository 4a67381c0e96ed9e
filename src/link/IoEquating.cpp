#include "IoEquating.h"

#include <cctype>
#include <optional>

#include "Numbers.h"

namespace varnox::link {
namespace {

constexpr std::int64_t topOfMemory = 65535;

// A name split as the development system writes it: letter, number, and ".bit" when there
// is a point (X30.5).
struct IoName {
    char letter = 0;
    std::int64_t number = 0;
    std::optional<int> bit;
};

// The bit is the last character, 7 if it is above 7 (a non-digit reads as 0).
int bitOf(char last) {
    const int digit = last >= '0' && last <= '9' ? last - '0' : 0;
    return digit > 7 ? 7 : digit;
}

// Nothing when there is no number between the letter and the ".bit" ("", "X", "X.", "B.5").
std::optional<IoName> parseName(std::string_view Var) {
    if (Var.empty()) return std::nullopt;
    const std::string_view rest = Var.substr(1);
    const bool hasBit = rest.find('.') != std::string_view::npos;
    const std::string_view number = !hasBit           ? rest
                                    : rest.size() > 2 ? rest.substr(0, rest.size() - 2)
                                                      : std::string_view{};
    if (number.empty()) return std::nullopt;
    IoName name;
    name.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Var.front())));
    name.number = leadingInteger(number);
    if (hasBit) name.bit = bitOf(Var.back());
    return name;
}

// I/O numbers come in pairs: 0, 1, 10, 11, ... up to `highest`.
bool isIoNumber(std::int64_t n, std::int64_t highest) {
    return n >= 0 && n <= highest && n % 10 <= 1;
}

// The byte of each I/O point of the boards with a fixed map (board type code, letter, number).
struct Pin {
    int board;
    char letter;
    int number;
    int byte;
};

constexpr Pin pins[] = {
    {'1', 'X', 30, 49},  {'1', 'X', 31, 50},  {'1', 'X', 50, 51},  {'1', 'X', 51, 52},
    {'1', 'X', 60, 53},  {'1', 'X', 61, 54},  {'1', 'X', 70, 55},  {'1', 'X', 71, 56},
    {'1', 'X', 80, 57},  {'1', 'Y', 81, 58},  {'1', 'Y', 90, 59},  {'1', 'Y', 100, 60},
    {'1', 'Y', 110, 61}, {'1', 'Y', 111, 62}, {'1', 'Y', 120, 63}, {'1', 'Y', 121, 64},
    {'1', 'Y', 130, 65}, {'1', 'Y', 140, 66}, {'1', 'Y', 141, 67}, {':', 'X', 10, 51},
    {':', 'X', 11, 52},  {':', 'Y', 0, 49},   {':', 'Y', 1, 50},   {';', 'X', 10, 51},
    {';', 'X', 11, 52},  {';', 'X', 20, 53},  {';', 'X', 21, 54},  {';', 'Y', 0, 49},
    {';', 'Y', 1, 50},   {'<', 'X', 10, 51},  {'<', 'X', 11, 52},  {'<', 'X', 20, 53},
    {'<', 'Y', 0, 49},   {'<', 'Y', 1, 50},   {'<', 'Y', 21, 54},  {'=', 'X', 0, 49},
    {'=', 'X', 1, 50},   {'=', 'X', 10, 51},  {'=', 'Y', 11, 52},  {'A', 'X', 10, 51},
    {'A', 'X', 11, 52},  {'A', 'X', 20, 53},  {'A', 'Y', 0, 49},   {'A', 'Y', 1, 50},
    {'A', 'Y', 21, 54},  {'B', 'X', 10, 51},  {'B', 'X', 11, 52},  {'B', 'X', 20, 53},
    {'B', 'X', 21, 54},  {'B', 'Y', 0, 49},   {'B', 'Y', 1, 50},
};

// The K7112 ("2") maps its sixteen pairs of X/Y points from byte 160 and of I points from
// byte 192.
std::optional<std::int64_t> k7112Byte(char letter, std::int64_t n) {
    if (!isIoNumber(n, 151)) return std::nullopt;
    const std::int64_t offset = 2 * (n / 10) + n % 10;
    if (letter == 'X' || letter == 'Y') return 160 + offset;
    if (letter == 'I') return 192 + offset;
    return std::nullopt;
}

std::optional<std::int64_t> ioByte(int board, const IoName& name) {
    if (board == '2') return k7112Byte(name.letter, name.number);
    for (const Pin& pin : pins) {
        if (pin.board == board && pin.letter == name.letter && pin.number == name.number) {
            return pin.byte;
        }
    }
    return std::nullopt;
}

// Highest byte, word or double-word start and flag of the board's memory.
struct MemoryLimits {
    std::int64_t byte;
    std::int64_t word;
    std::int64_t flag;
};

// The boards whose addresses end at byte 255, and those whose addresses end at 8275.
constexpr std::string_view smallBoards = "134568:;<=AB";
constexpr std::string_view largeBoards = "2D";

bool isOneOf(int board, std::string_view codes) {
    return board > 0 && board < 256 && codes.find(static_cast<char>(board)) != codes.npos;
}

MemoryLimits limitsOf(int board) {
    if (isOneOf(board, smallBoards)) return {255, 254, 120};
    if (isOneOf(board, largeBoards)) return {8275, 8274, 991};
    return {topOfMemory, topOfMemory - 1, 991};
}

bool validCell(char letter, std::int64_t n, int board) {
    const MemoryLimits limits = limitsOf(board);
    // Every byte of a word or double word must lie in memory.
    const int size = letter == 'B' ? 1 : letter == 'W' ? 2 : 4;
    const bool startsInRange = letter == 'B' ? n <= limits.byte : n % 2 == 0 && n <= limits.word;
    return n >= 32 && startsInRange && n + size - 1 <= topOfMemory;
}

bool validIo(char letter, std::int64_t n, int board) {
    if (board == '1' || board == '2') return isIoNumber(n, 151);
    if (letter == 'I') {
        const bool hasFurtherInputs = isOneOf(board, "34568");
        return hasFurtherInputs && isIoNumber(n, 21);
    }
    return board != 0 && board != 'D' && isIoNumber(n, 21);
}

}  // namespace

std::string EquateAdd(std::string_view Var, int TargetBoardIndex) {
    const auto name = parseName(Var);
    const auto byte = name ? ioByte(TargetBoardIndex, *name) : std::nullopt;
    if (!byte) return std::string(Var);
    std::string address = "B" + std::to_string(*byte);
    if (name->bit) address += "." + std::to_string(*name->bit);
    return address;
}

bool ValidAdd(std::string_view Var, int TargetBoardIndex) {
    const auto name = parseName(Var);
    if (!name) return false;
    const std::int64_t n = name->number;
    switch (name->letter) {
        case 'B':
        case 'W':
        case 'D':
            return validCell(name->letter, n, TargetBoardIndex);
        case 'F':
            return n >= 0 && n <= limitsOf(TargetBoardIndex).flag;
        case 'I':
        case 'X':
        case 'Y':
            return validIo(name->letter, n, TargetBoardIndex);
        default:
            return n == 0;
    }
}

std::int64_t Dec2Octal(int DecNum) {
    return std::int64_t{DecNum} / 8 * 10 + DecNum % 8;
}

std::int64_t Octal2Dec(int OctNum) {
    return std::int64_t{OctNum} / 10 * 8 + OctNum % 10;
}

}  // namespace varnox::link
