#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace varnox::link {

// Which device each serial port number stands for: port n is the device that <folder>/COM<n>,
// a symbolic link, points at; without a link it is the platform's own name for port n.
class PortTable {
public:
    struct Entry {
        int port = 0;
        std::filesystem::path device;
    };

    explicit PortTable(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    const std::filesystem::path& folder() const { return m_folder; }
    // The link for port n, however its case is spelt on disk.
    std::filesystem::path linkPath(int port) const;
    // Where port n's link points; nothing without such a link.
    std::optional<std::filesystem::path> mappedDevice(int port) const;
    // The mapped device, else the platform's own name for port n.
    std::filesystem::path device(int port) const;
    // Points port n at `device`, creating the folder as needed. The new link is renamed over
    // the old one, so the port never goes missing; a file there that is not a link is left
    // alone and refused.
    std::error_code map(int port, const std::filesystem::path& device) const;
    // Every mapped port, in port order.
    std::vector<Entry> entries() const;

private:
    std::filesystem::path m_folder;
};

// The platform's own name for serial port n (ttyS<n-1> here, COM<n> on Windows).
std::filesystem::path platformDeviceForPort(int port);

}  // namespace varnox::link
