#pragma once

#include <filesystem>
#include <string_view>

namespace varnox::link {

// The entry `name` of `parent`, matched without regard to case ("Support" and "support" are
// one folder); parent/name as given when no such entry exists yet.
std::filesystem::path childNoCase(const std::filesystem::path& parent, std::string_view name);

// <program folder>/Support, however its case is spelt on disk.
std::filesystem::path supportFolder(const std::filesystem::path& programFolder);

}  // namespace varnox::link
