/*
 * Creates the port link through a PortTable rooted at the program folder's ports folder. It
 * remembers the link's path, port and device. The destructor removes the link only while it still
 * points at that device.
 */
#include "ComPortLink.h"

#include <system_error>

#include "core/Places.h"
#include "link/PortTable.h"

namespace varnox::sim {

namespace fs = std::filesystem;

std::unique_ptr<ComPortLink> ComPortLink::create(const fs::path& programFolder, int port,
                                                 const fs::path& device, std::string& error) {
    const link::PortTable table(core::Places::portable(programFolder).portsFolder());
    const fs::path path = table.linkPath(port);
    if (const std::error_code fault = table.map(port, device)) {
        // file_exists means the path is there but is not a link, so it is not replaced.
        error = path.string() + (fault == std::errc::file_exists
                                     ? " exists and is not a link; leaving it alone"
                                     : ": " + fault.message());
        return nullptr;
    }
    return std::unique_ptr<ComPortLink>(new ComPortLink(table.linkPath(port), port, device));
}

std::error_code ComPortLink::repoint(const fs::path& device) {
    // The link's parent is the ports folder that create() used.
    const link::PortTable table(m_path.parent_path());
    const std::error_code error = table.map(m_port, device);
    // m_device changes only on success, so the destructor compares against the device the link
    // really points at.
    if (!error) m_device = device;
    return error;
}

ComPortLink::~ComPortLink() {
    std::error_code error;
    // If the read fails, `error` is set and nothing is removed; errors from the removal stay in
    // `error`, so the destructor does not throw.
    if (fs::read_symlink(m_path, error) == m_device && !error) fs::remove(m_path, error);
}

}  // namespace varnox::sim
