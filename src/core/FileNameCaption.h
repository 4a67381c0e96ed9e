#pragma once

#include <string>
#include <string_view>

namespace varnox::core {

// The file part of the main window's caption while the set-up has no file.
inline constexpr std::string_view UntitledCaption = "[unnamed]";

// The file part of the main window's caption: the set-up file's name, without its folder, in
// brackets ("[line 3.sdt]").
std::string fileNameCaption(std::string_view fileTitle);

}  // namespace varnox::core
