#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnox::link {

// The development system names a board's inputs and outputs X (inputs), Y (outputs) and I
// (further inputs) with numbers whose last digit is 0 or 1; these relate such names to board
// addresses for a board type code ("1" is 49).

// The byte address ("B49", or "B49.5" for X30.5) of the I/O name on the board; the name as
// it stands when the board has no such input or output.
std::string EquateAdd(std::string_view Var, int TargetBoardIndex);

// Whether the board address or I/O name exists on the board.
bool ValidAdd(std::string_view Var, int TargetBoardIndex);

// Between decimal and the two-digit octal numbering (63 is 77); beyond two digits the same
// formulas go on (64 gives 80).
std::int64_t Dec2Octal(int DecNum);
std::int64_t Octal2Dec(int OctNum);

}  // namespace varnox::link
