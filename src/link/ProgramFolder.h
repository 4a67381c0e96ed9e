#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace varnox::link {

// The entry `name` of `parent`, matched without regard to case ("Support" and "support" are
// one folder); parent/name as given when no such entry exists yet.
std::filesystem::path childNoCase(const std::filesystem::path& parent, std::string_view name);

// <program folder>/Support, however its case is spelt on disk.
std::filesystem::path supportFolder(const std::filesystem::path& programFolder);

// The device that serial port n stands for: where <program folder>/Support/ports/COM<n>
// links to when that link exists, else the platform's own name for port n.
std::filesystem::path serialDeviceForPort(const std::filesystem::path& programFolder, int port);
// Where <program folder>/Support/ports/COM<n> links to; nothing without such a link.
std::optional<std::filesystem::path> mappedDeviceForPort(const std::filesystem::path& programFolder,
                                                         int port);

}  // namespace varnox::link
