#include "ProgramFolder.h"

#include <string>
#include <system_error>

#include "Text.h"

namespace varnox::link {

std::filesystem::path childNoCase(const std::filesystem::path& parent, std::string_view name) {
    std::error_code error;
    const std::filesystem::path exact = parent / name;
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
    for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end;
         it.increment(error)) {
        if (equalNoCase(it->path().filename().string(), name)) return it->path();
    }
    return exact;
}

std::filesystem::path supportFolder(const std::filesystem::path& programFolder) {
    return childNoCase(programFolder, "Support");
}

std::optional<std::filesystem::path> mappedDeviceForPort(const std::filesystem::path& programFolder,
                                                         int port) {
    const std::filesystem::path portsFolder = childNoCase(supportFolder(programFolder), "ports");
    const std::filesystem::path link = childNoCase(portsFolder, "COM" + std::to_string(port));
    std::error_code error;
    if (!std::filesystem::is_symlink(link, error)) return std::nullopt;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    if (error) return std::nullopt;
    return target.is_absolute() ? target : portsFolder / target;
}

std::filesystem::path serialDeviceForPort(const std::filesystem::path& programFolder, int port) {
    if (auto mapped = mappedDeviceForPort(programFolder, port)) return *mapped;
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

}  // namespace varnox::link
