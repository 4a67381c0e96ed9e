#pragma once

#include <string>
#include <string_view>

namespace varnox::link {

// Text from the development system's world (Windows-1252) as UTF-8 for display. The five
// bytes the code page leaves unassigned become the control characters of the same number.
std::string windows1252ToUtf8(std::string_view text);

}  // namespace varnox::link
