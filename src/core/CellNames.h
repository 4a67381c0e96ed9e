#pragma once

#include <string>
#include <string_view>

namespace varnox::core {

// What the board keeps in the cell, as the change journal names it ("current shift, total
// good cans" for D1100); empty for a cell the program has no name for.
std::string cellName(std::string_view address);

// The cell address followed by its name where one is known: "W1108 current shift rejects,
// pocket #1"; any other target (a limit-switch command) as it is.
std::string parameterLabel(std::string_view target);

}  // namespace varnox::core
