/*
 * Maps a board type code to its model name, configuration index character and program class
 * through one fixed table. The same code also gives the board's program memory range and whether
 * it carries a configuration file. Lookups scan the table in order. A code not in the table gives
 * a "not defined" name, an empty index or the Incompatible class.
 */
#include "BoardType.h"

#include <array>

namespace varnox::link {
namespace {

struct BoardTypeRow {
    char code;
    const char* name;
    ProgramClass programClass;
    const char* indexCharacter;
};

// One row for each code from '1' to 'E', in character order; no code appears twice, so the first
// match is the only one.
constexpr std::array<BoardTypeRow, 21> boardTypes{{
    {'1', "K7110", ProgramClass::Incompatible, "1"},
    {'2', "K7112", ProgramClass::ProgramBoard, "1"},
    {'3', "K7114", ProgramClass::ProgramBoard, "?"},
    {'4', "K7121", ProgramClass::ProgramBoard, "2"},
    {'5', "K7122", ProgramClass::ProgramBoard, "3"},
    {'6', "K7116", ProgramClass::ProgramBoard, "D"},
    {'7', "K7141", ProgramClass::LimitSwitchBoard, ""},
    {'8', "K7124", ProgramClass::ProgramBoardWithConfig, "F"},
    {'9', "Not Defined", ProgramClass::Incompatible, ""},
    {':', "R6210", ProgramClass::ProgramBoardWithConfig, "@"},
    {';', "R6211", ProgramClass::ProgramBoardWithConfig, "A"},
    {'<', "R6212", ProgramClass::ProgramBoardWithConfig, "B"},
    {'=', "R6220(PLC)", ProgramClass::ProgramBoardWithConfig, "C"},
    {'>', "R6220(PLS)", ProgramClass::LimitSwitchBoard, ""},
    {'?', "R6240", ProgramClass::LimitSwitchBoard, ""},
    {'@', "R6241", ProgramClass::LimitSwitchBoard, ""},
    {'A', "T6310", ProgramClass::ProgramBoardWithConfig, "E"},
    {'B', "R6221(PLC)", ProgramClass::ProgramBoard, ""},
    {'C', "R6221(PLS)", ProgramClass::LimitSwitchBoard, ""},
    {'D', "R6800(PLC)", ProgramClass::ProgramBoard, "G"},
    {'E', "R6800(PLS)", ProgramClass::LimitSwitchBoard, ""},
}};

const BoardTypeRow* findBoardType(int BoardType) {
    for (const BoardTypeRow& row : boardTypes) {
        // The int code is compared against the char, so a value outside the char range matches no
        // row.
        if (row.code == BoardType) return &row;
    }
    return nullptr;
}

}  // namespace

std::string TargetboardName(int BoardType) {
    if (const BoardTypeRow* row = findBoardType(BoardType)) return row->name;
    // Codes outside 0-255 have no character; show what a byte of that code would be.
    return std::string(1, static_cast<char>(BoardType & 0xFF)) + " Is Not Defined.";
}

std::string LCFBoardIndex(int BoardType) {
    const BoardTypeRow* row = findBoardType(BoardType);
    return row ? row->indexCharacter : "";
}

ProgramClass programClass(int BoardType) {
    const BoardTypeRow* row = findBoardType(BoardType);
    return row ? row->programClass : ProgramClass::Incompatible;
}

bool hasConfigurationFile(int BoardType) {
    // Compares character codes: '8' is 56 and 'A' is 65, so the ten codes '8', '9', ':' through
    // '@' and 'A' all answer true.
    return BoardType >= '8' && BoardType <= 'A';
}

std::optional<ProgramMemoryRange> programMemoryRange(int BoardType) {
    switch (BoardType) {
        case '2':
            // 0x5000 (20480) plus 45056 bytes ends at 65535, the top of memory.
            return ProgramMemoryRange{0x5000, 45056};
        case '3':
        case '6':
        case ':':
        case ';':
        case '<':
        case '=':
        case 'A':
        case 'B':
            // 0x2000 is 8192; 24576 bytes end at 0x7FFF.
            return ProgramMemoryRange{0x2000, 24576};
        case '4':
        case '5':
        case '8':
            // 8192 bytes from 0x2000 end at 0x3FFF.
            return ProgramMemoryRange{0x2000, 8192};
        case 'D':
            // 0x4000 plus 32768 bytes ends at 0xBFFF.
            return ProgramMemoryRange{0x4000, 32768};
        default:
            return std::nullopt;
    }
}

}  // namespace varnox::link
