#pragma once

#include <string>

namespace varnox::link {

// The text of a box that reports a run-time error: "Error Number = 75", two line breaks,
// then the description.
inline std::string errorNumberText(int number, const std::string& description) {
    return "Error Number = " + std::to_string(number) + "\r\n\r\n" + description;
}

}  // namespace varnox::link
