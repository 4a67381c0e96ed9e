#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace varnox::sim {

// A table case's text as a test name (letters, digits and underscores only), so test
// runners list "W100_1234" instead of a dump of the case's bytes.
inline std::string caseName(const std::string& text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool minus = c == '-' && i + 1 < text.size() &&
                           std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0;
        if (std::isalnum(c) != 0) {
            name += static_cast<char>(c);
        } else if (minus) {
            name += "minus";
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

// Several lines of a case (commands typed one after the other) as one test name.
inline std::string caseName(const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines) joined += line + " ";
    return caseName(joined);
}

}  // namespace varnox::sim
