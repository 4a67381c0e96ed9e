#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "FileFault.h"

namespace varnox::link {

// Port number and speed as the comm settings file holds them.
struct CommSettings {
    int port = 1;
    std::string speed = "9600";

    bool operator==(const CommSettings&) const = default;
};

// Writes `content` as the whole file (see writeFileWhole), creating its folder when missing.
std::optional<FileFault> writeSettingsText(const std::filesystem::path& file,
                                           const std::string& content);

// Reads port and speed into `settings` ("1,9600" and the comm port window's "1, 9600 " read
// alike). Anything but a regular file (a FIFO, a device) is refused. An empty or missing file gets
// `settings` written into it, creating the folder. On a fault, `settings` keeps what was read
// before it. The values are not range-checked.
std::optional<FileFault> loadCommSettings(const std::filesystem::path& file,
                                          CommSettings& settings);

// The same reading, writing nothing: a missing or empty file leaves `settings` as they are.
std::optional<FileFault> readCommSettings(const std::filesystem::path& file,
                                          CommSettings& settings);

// Port below 1 becomes 1, above 99 becomes 99; a speed other than 9600 or 19200 becomes 9600.
CommSettings clampedCommSettings(const CommSettings& settings);

// How the line is spelt: the link writes "1,9600"; the comm port window prints the speed as
// a number, with a blank before and after it ("1, 9600 ").
enum class CommSettingsForm { Link, CommPortWindow };

// Writes port, comma, speed and CR LF in `form`, replacing the file and creating the folder
// when it is missing.
std::optional<FileFault> saveCommSettings(const std::filesystem::path& file,
                                          const CommSettings& settings,
                                          CommSettingsForm form = CommSettingsForm::Link);

}  // namespace varnox::link
