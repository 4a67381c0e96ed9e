/*
 * Maps serial port numbers to device paths through symbolic links named COM<n> in one folder.
 * linkPath finds a link whatever the case of its name, mappedDevice reads where it points, and
 * device falls back to the platform name. map writes a link under a hidden name and renames it
 * into place, and entries scans the folder for links with port-shaped names.
 */
#include "PortTable.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "ProgramFolder.h"
#include "Text.h"

namespace varnox::link {
namespace {

namespace fs = std::filesystem;

// "COM7" (any case) is port 7; anything else is no port.
std::optional<int> portOfLinkName(const std::string& name) {
    // from_chars must use up every character after "COM" and give 1 or more, so "COM7x", "COM0"
    // and "COM-3" are no ports.
    if (name.size() < 4 || !equalNoCase(name.substr(0, 3), "COM")) return std::nullopt;
    int port = 0;
    const char* last = name.data() + name.size();
    const auto [end, fault] = std::from_chars(name.data() + 3, last, port);
    if (fault != std::errc{} || end != last || port < 1) return std::nullopt;
    return port;
}

}  // namespace

fs::path PortTable::linkPath(int port) const {
    return childNoCase(m_folder, "COM" + std::to_string(port));
}

std::optional<fs::path> PortTable::mappedDevice(int port) const {
    const fs::path link = linkPath(port);
    std::error_code error;
    if (!fs::is_symlink(link, error)) return std::nullopt;
    const fs::path target = fs::read_symlink(link, error);
    if (error) return std::nullopt;
    // A relative target is resolved against the link's folder, as the link itself would resolve
    // it.
    return target.is_absolute() ? target : m_folder / target;
}

fs::path PortTable::device(int port) const {
    if (auto mapped = mappedDevice(port)) return *mapped;
    return platformDeviceForPort(port);
}

std::error_code PortTable::map(int port, const fs::path& device) const {
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (error) return error;
    const fs::path link = linkPath(port);
    const fs::file_status status = fs::symlink_status(link, error);
    // Going on needs either no entry at all or an existing link, which the rename below replaces.
    if (fs::exists(status) && !fs::is_symlink(status)) {
        return std::make_error_code(std::errc::file_exists);
    }
    // A hidden name of its own beside the link, so two programs mapping at once do not meet.
    std::string hidden = ".";
    hidden += link.filename().string();
    hidden += '.';
    hidden += std::to_string(std::random_device{}());
    const fs::path temporary = m_folder / hidden;
    // A leftover of the same hidden name is removed first, because create_symlink fails on an
    // existing name.
    fs::remove(temporary, error);
    fs::create_symlink(device, temporary, error);
    if (error) return error;
    fs::rename(temporary, link, error);
    // If the rename fails, the temporary link is removed so that hidden links do not pile up; the
    // rename's error is what gets returned.
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return error;
}

std::vector<PortTable::Entry> PortTable::entries() const {
    std::vector<Entry> found;
    std::error_code error;
    // A missing folder or a failed step ends the scan, and the entries found so far are kept.
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        const auto port = portOfLinkName(it->path().filename().string());
        if (!port) continue;
        if (auto device = mappedDevice(*port)) found.push_back({*port, *device});
    }
    // Directory order is unspecified, so the entries are sorted by port.
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return a.port < b.port; });
    return found;
}

fs::path platformDeviceForPort(int port) {
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    // Port 1 is ttyS0, since the device numbers start at zero.
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

}  // namespace varnox::link
