#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace varnox::sim {

// Port n of a program folder's port table, pointed at the board's serial device: the
// PC program opens port n through it. Removed again on destruction unless someone else has
// since pointed it elsewhere.
class ComPortLink {
public:
    // Creates the folders as needed, reusing ones whose names differ only in case, and
    // replaces an existing link for the port. Nothing on failure, with `error` set.
    static std::unique_ptr<ComPortLink> create(const std::filesystem::path& programFolder, int port,
                                               const std::filesystem::path& device,
                                               std::string& error);
    ~ComPortLink();

    ComPortLink(const ComPortLink&) = delete;
    ComPortLink& operator=(const ComPortLink&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Points the link at another device in one step (a new link renamed over the old), so
    // the port never goes missing.
    std::error_code repoint(const std::filesystem::path& device);

private:
    ComPortLink(std::filesystem::path path, int port, std::filesystem::path device)
        : m_path(std::move(path)), m_port(port), m_device(std::move(device)) {}

    std::filesystem::path m_path;
    int m_port;
    std::filesystem::path m_device;
};

}  // namespace varnox::sim
