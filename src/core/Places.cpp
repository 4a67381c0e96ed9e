/*
 * Works out where the program's files live, as either a portable layout where every folder is the
 * executable's own folder, or an installed layout split over a shared data folder and the user's
 * configuration, data and home folders. forExecutableFolder chooses the layout by probing the
 * filesystem. The accessors then build each file or folder from the stored folders; a portable
 * layout routes most of them through the Support folder under the shared folder. The free
 * functions find the user's folders from environment variables and, on POSIX, from the password
 * database.
 */
#include "Places.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "link/ProgramFolder.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace varnox::core {
namespace {

namespace fs = std::filesystem;

// An environment variable that names an absolute path; the XDG rules ignore a relative one.
fs::path absolutePathFrom(const char* name) {
    const char* value = std::getenv(name);
    // An unset or empty variable yields an empty path, which the callers below take as "not set"
    // and replace with their fallback.
    if (value == nullptr || *value == '\0') return {};
    fs::path path(value);
    // For example, XDG_CONFIG_HOME=conf gives an empty path, so the ~/.config default applies.
    return path.is_absolute() ? path : fs::path{};
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path count as no folder instead of
    // throwing.
    return fs::is_directory(path, error);
}

}  // namespace

Places::Places(bool installed, fs::path sharedFolder, fs::path userFolder, fs::path homeFolder,
               fs::path dataFolder)
    : m_installed(installed),
      m_sharedFolder(std::move(sharedFolder)),
      m_userFolder(std::move(userFolder)),
      m_homeFolder(std::move(homeFolder)),
      m_dataFolder(std::move(dataFolder)) {}

Places Places::portable(fs::path programFolder) {
    // The program folder fills all four roles; the accessors still tell them apart by m_installed.
    return Places(false, programFolder, programFolder, programFolder, programFolder);
}

// Without a data folder of its own, the user's configuration folder serves.
Places Places::installed(fs::path sharedFolder, fs::path userFolder, fs::path homeFolder,
                         fs::path dataFolder) {
    if (dataFolder.empty()) dataFolder = userFolder;
    return Places(true, std::move(sharedFolder), std::move(userFolder), std::move(homeFolder),
                  std::move(dataFolder));
}

Places Places::forExecutableFolder(const fs::path& executableFolder) {
    const fs::path shared = executableFolder.parent_path() / "share" / "varnox";
    // A Support folder beside the executable means portable even when the shared folder exists.
    // For example, /opt/v/bin with /opt/v/share/varnox present and no Support folder in bin is
    // installed.
    if (isFolder(link::supportFolder(executableFolder)) || !isFolder(shared)) {
        return portable(executableFolder);
    }
    return installed(shared.lexically_normal(), userConfigFolder(), homeFolder(), userDataFolder());
}

fs::path Places::supportFolder() const {
    return link::supportFolder(m_sharedFolder);
}

fs::path Places::userFolder() const {
    // When portable, the user's files sit in Support, not in the program folder itself.
    return m_installed ? m_userFolder : supportFolder();
}

fs::path Places::commSettingsFile() const {
    return userFolder() / "RSPort.cfg";
}

fs::path Places::portsFolder() const {
    return link::childNoCase(userFolder(), "ports");
}

fs::path Places::developmentFolder(std::string_view name) const {
    // When portable, development folders sit beside the executables rather than inside Support.
    return link::childNoCase(m_installed ? m_userFolder : m_sharedFolder, name);
}

fs::path Places::codeTextFile(std::string_view name) const {
    if (m_installed) {
        const fs::path own = link::childNoCase(m_userFolder, name);
        std::error_code error;
        // A lookup error counts as no copy of the user's own, so the shipped file is used.
        if (fs::exists(own, error)) return own;
    }
    return link::childNoCase(supportFolder(), name);
}

fs::path Places::helpFolder() const {
    return link::childNoCase(m_sharedFolder, "Help");
}

fs::path Places::dataFolder() const {
    return m_installed ? m_dataFolder : supportFolder();
}

fs::path Places::documentsFolder() const {
    return m_homeFolder;
}

fs::path userConfigFolder() {
#ifdef _WIN32
    return absolutePathFrom("APPDATA") / "VARNOX";
#else
    fs::path base = absolutePathFrom("XDG_CONFIG_HOME");
    if (base.empty()) base = homeFolder() / ".config";
    return base / "varnox";
#endif
}

fs::path userDataFolder() {
#ifdef _WIN32
    return absolutePathFrom("LOCALAPPDATA") / "VARNOX";
#else
    fs::path base = absolutePathFrom("XDG_DATA_HOME");
    if (base.empty()) base = homeFolder() / ".local" / "share";
    return base / "varnox";
#endif
}

fs::path homeFolder() {
#ifdef _WIN32
    return absolutePathFrom("USERPROFILE");
#else
    if (fs::path home = absolutePathFrom("HOME"); !home.empty()) return home;
    // getpwuid can return null, and the entry's pw_dir is checked as well before it is used.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    std::error_code error;
    // This is the last resort. If the working folder cannot be read either, the error_code
    // overload returns an empty path.
    return fs::current_path(error);
#endif
}

}  // namespace varnox::core
