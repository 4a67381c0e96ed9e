#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnox::link {

// What a target-board program file's first character says about the board it was built
// for. The board type code is that character's code ("D" is 68).
enum class ProgramClass {
    Incompatible,
    ProgramBoard,            // takes a user program
    ProgramBoardWithConfig,  // takes a user program and its configuration file
    LimitSwitchBoard,        // takes a limit-switch program, not a user program
};

// The part of the board's memory that holds the user program, read by an upload.
struct ProgramMemoryRange {
    std::uint32_t first = 0;
    std::uint32_t size = 0;  // bytes
    std::uint32_t last() const { return first + size - 1; }
};

// The model name shown to the user ("R6800(PLC)"); "F Is Not Defined." for a code outside
// the table.
std::string TargetboardName(int BoardType);
// The index character a configuration file begins with; empty for boards that have none.
std::string LCFBoardIndex(int BoardType);
ProgramClass programClass(int BoardType);
// The program memory of the board type; nothing for boards without one ("1", "9", the
// limit-switch boards and codes outside the table).
std::optional<ProgramMemoryRange> programMemoryRange(int BoardType);
// Board types "8" to "A" carry three configuration bytes (8188 to 8190).
bool hasConfigurationFile(int BoardType);

}  // namespace varnox::link
