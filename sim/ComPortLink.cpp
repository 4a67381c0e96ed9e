#include "ComPortLink.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>

namespace varnox::sim {
namespace {

namespace fs = std::filesystem;

bool equalNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The PC program finds its folders whatever case they are spelt in, the exact spelling
// first; reuse what it would find.
fs::path childNoCase(const fs::path& parent, std::string_view name) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(parent / name, error))) return parent / name;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        if (equalNoCase(it->path().filename().string(), name)) return it->path();
    }
    return parent / name;
}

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
    const fs::path ports = childNoCase(childNoCase(programFolder, "Support"), "ports");
    if (!fs::create_directories(ports, fault) && fault) {
        error = ports.string() + ": " + fault.message();
        return nullptr;
    }
    const fs::path link = childNoCase(ports, "COM" + std::to_string(port));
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
