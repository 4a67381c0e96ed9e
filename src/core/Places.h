#pragma once

#include <filesystem>
#include <string_view>

namespace varnox::core {

// Where the program keeps its files. In a portable folder everything sits beside the
// executables: Support/ (the settings file, the port table, the code texts), Help/ and the
// development system's folders. Installed, the user's own files (settings, port table, the
// development system's settings, code texts of their own) live in the user's configuration
// folder and the shipped help and code texts are read from the shared data folder.
class Places {
public:
    static Places portable(std::filesystem::path programFolder);
    static Places installed(std::filesystem::path sharedFolder, std::filesystem::path userFolder,
                            std::filesystem::path homeFolder,
                            std::filesystem::path dataFolder = {});
    // The layout the programs in `executableFolder` run in: installed when the shared data
    // folder <bin>/../share/varnox exists and no Support/ sits beside the executable,
    // portable otherwise (a build folder, a folder copied to a stick).
    static Places forExecutableFolder(const std::filesystem::path& executableFolder);

    bool isInstalled() const { return m_installed; }
    // The folder of the user's own files.
    std::filesystem::path userFolder() const;
    std::filesystem::path commSettingsFile() const;
    std::filesystem::path portsFolder() const;
    // A development system's folder (TAV51, TAV96, PLS51), whether or not it exists.
    std::filesystem::path developmentFolder(std::string_view name) const;
    // The user's own copy of a code text file when there is one, else the shipped one.
    std::filesystem::path codeTextFile(std::string_view name) const;
    std::filesystem::path helpFolder() const;
    // What the program keeps of its own accord (journal, snapshots): installed, the user's
    // data folder; portable, the Support folder.
    std::filesystem::path dataFolder() const;
    // Where the file boxes start.
    std::filesystem::path documentsFolder() const;

private:
    Places(bool installed, std::filesystem::path sharedFolder, std::filesystem::path userFolder,
           std::filesystem::path homeFolder, std::filesystem::path dataFolder);

    std::filesystem::path supportFolder() const;

    bool m_installed;
    // Portable: the program folder, all four.
    std::filesystem::path m_sharedFolder;
    std::filesystem::path m_userFolder;
    std::filesystem::path m_homeFolder;
    std::filesystem::path m_dataFolder;
};

// The user's configuration folder for VARNOX: $XDG_CONFIG_HOME/varnox, by default
// ~/.config/varnox (%APPDATA%\VARNOX on Windows).
std::filesystem::path userConfigFolder();
// The user's data folder for VARNOX: $XDG_DATA_HOME/varnox, by default ~/.local/share/varnox
// (%LOCALAPPDATA%\VARNOX on Windows).
std::filesystem::path userDataFolder();
// The user's home folder ($HOME, else the password database's entry).
std::filesystem::path homeFolder();

}  // namespace varnox::core
