#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace varnox::link {

// Equal but for the case of ASCII letters ("B34" and "b34", "Support" and "support").
inline bool equalNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace varnox::link
