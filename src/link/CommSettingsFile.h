#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnox::link {

// Port number and speed as the comm settings file holds them.
struct CommSettings {
    int port = 1;
    std::string speed = "9600";

    bool operator==(const CommSettings&) const = default;
};

// A failure reading or writing the settings file, numbered as the user is shown it.
struct SettingsFault {
    int number = 0;
    std::string description;

    bool operator==(const SettingsFault&) const = default;
};

// The faults as the user is shown them, numbered as the original environment numbered them.
namespace settingsFault {
inline const SettingsFault typeMismatch{13, "Type mismatch"};
inline const SettingsFault diskFull{61, "Disk full"};
inline const SettingsFault pastEndOfFile{62, "Input past end of file"};
inline const SettingsFault permissionDenied{70, "Permission denied"};
inline const SettingsFault fileAccessError{75, "Path/File access error"};
inline const SettingsFault pathNotFound{76, "Path not found"};
}  // namespace settingsFault

// The fault a failed file operation with this errno is shown as.
SettingsFault settingsFaultFor(int errorNumber);

// Writes `content` as the whole file (see writeFileWhole), creating its folder when missing.
std::optional<SettingsFault> writeSettingsText(const std::filesystem::path& file,
                                               const std::string& content);

// Reads port and speed into `settings` ("1,9600" and the comm port window's "1, 9600 " read
// alike). Anything but a regular file (a FIFO, a device) is refused. An empty or missing file gets
// `settings` written into it, creating the folder. On a fault, `settings` keeps what was read
// before it. The values are not range-checked.
std::optional<SettingsFault> loadCommSettings(const std::filesystem::path& file,
                                              CommSettings& settings);

// The same reading, writing nothing: a missing or empty file leaves `settings` as they are.
std::optional<SettingsFault> readCommSettings(const std::filesystem::path& file,
                                              CommSettings& settings);

// Port below 1 becomes 1, above 99 becomes 99; a speed other than 9600 or 19200 becomes 9600.
CommSettings clampedCommSettings(const CommSettings& settings);

// How the line is spelt: the link writes "1,9600"; the comm port window prints the speed as
// a number, with a blank before and after it ("1, 9600 ").
enum class CommSettingsForm { Link, CommPortWindow };

// Writes port, comma, speed and CR LF in `form`, replacing the file and creating the folder
// when it is missing.
std::optional<SettingsFault> saveCommSettings(const std::filesystem::path& file,
                                              const CommSettings& settings,
                                              CommSettingsForm form = CommSettingsForm::Link);

}  // namespace varnox::link
