#pragma once

#include <string_view>

#include "link/BoardAddress.h"

namespace varnox::sim {

// A cell the board's own code names by its board address text, which must be valid.
inline link::BoardAddress cellAt(std::string_view text) {
    return link::parseBoardAddress(text).value();
}

}  // namespace varnox::sim
