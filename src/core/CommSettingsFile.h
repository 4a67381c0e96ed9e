#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "FileFault.h"
#include "link/CommSettings.h"
#include "link/RSComm.h"
#include "link/SerialPort.h"

namespace varnox::core {

using link::CommSettings;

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

// Writes the default settings when there is no file yet; a fault is left for the first real
// use of the file to report.
void createCommSettingsIfMissing(const std::filesystem::path& file);

// Writes port, comma, speed and CR LF in `form`, replacing the file and creating the folder
// when it is missing.
std::optional<FileFault> saveCommSettings(const std::filesystem::path& file,
                                          const CommSettings& settings,
                                          CommSettingsForm form = CommSettingsForm::Link);

// The comm settings file of the program folder as the link reads it when it opens: a
// damaged or missing file is written back with what was gathered, so a Retry finds it sound.
class CommSettingsFileSource final : public link::CommSettingsSource {
public:
    explicit CommSettingsFileSource(std::filesystem::path file) : m_file(std::move(file)) {}
    std::optional<link::SettingsError> load(CommSettings& settings) override;
    void repair(const CommSettings& settings) override;

private:
    std::filesystem::path m_file;
};

// Configures the port from the link's settings file, opens it and probes the board.
void OpenRSComm(link::RSComm& link, link::SerialPort& CommObj);

}  // namespace varnox::core
