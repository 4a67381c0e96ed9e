#pragma once

#include <string>

namespace varnox::core {

// What parameter row `row` (0-77) holds, as the parameter table names it: "current shift
// rejects, pocket #4", "desired good can PMT value". Empty for a row outside the table.
std::string parameterName(int row);

}  // namespace varnox::core
