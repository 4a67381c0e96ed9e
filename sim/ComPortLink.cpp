#include "ComPortLink.h"

#include <unistd.h>
#include <system_error>

#include "link/ProgramFolder.h"

namespace varnox::sim {
namespace {

namespace fs = std::filesystem;

// Built beside the final name and renamed over it, so the port never goes missing.
bool placeLink(const fs::path& link, const fs::path& device, std::error_code& error) {
    const fs::path temporary =
        link.parent_path() / ("." + link.filename().string() + "." + std::to_string(getpid()));
    fs::remove(temporary, error);
    fs::create_symlink(device, temporary, error);
    if (error) return false;
    fs::rename(temporary, link, error);
    if (!error) return true;
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
}

}  // namespace

std::unique_ptr<ComPortLink> ComPortLink::create(const fs::path& programFolder, int port,
                                                 const fs::path& device, std::string& error) {
    std::error_code fault;
    // The program finds its folders whatever case they are spelt in: reuse what it would find.
    const fs::path ports = link::childNoCase(link::supportFolder(programFolder), "ports");
    if (!fs::create_directories(ports, fault) && fault) {
        error = ports.string() + ": " + fault.message();
        return nullptr;
    }
    const fs::path link = varnox::link::childNoCase(ports, "COM" + std::to_string(port));
    const fs::file_status status = fs::symlink_status(link, fault);
    if (fs::exists(status) && !fs::is_symlink(status)) {
        error = link.string() + " exists and is not a link; leaving it alone";
        return nullptr;
    }
    if (!placeLink(link, device, fault)) {
        error = link.string() + ": " + fault.message();
        return nullptr;
    }
    return std::unique_ptr<ComPortLink>(new ComPortLink(link, device));
}

ComPortLink::~ComPortLink() {
    std::error_code error;
    if (fs::read_symlink(m_path, error) == m_device && !error) fs::remove(m_path, error);
}

}  // namespace varnox::sim
