/*
 * Reads and writes a one-line settings file holding a port number and a speed. Loading and reading
 * both go through readContent, which caps the read and turns file errors into SettingsFault
 * values, then through splitFields and parseSettings. loadCommSettings also writes the given
 * settings when the file is missing or empty. Saving builds the line in one of two spellings and
 * passes it to writeSettingsText, which creates the folder and replaces the file whole.
 */
#include "CommSettingsFile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "FileAccess.h"
#include "Numbers.h"

namespace varnox::link {
namespace {

using namespace settingsFault;

constexpr std::size_t maxSettingsBytes = 4096;

// Fields end at a comma or a line end; blank lines between fields are skipped, an empty
// field between two commas is kept.
std::vector<std::string> splitFields(const std::string& content) {
    std::vector<std::string> fields;
    std::string current;
    bool afterComma = false;
    const auto finish = [&](bool keepEmpty) {
        const std::string_view trimmed = trimBlanks(current);
        if (!trimmed.empty() || keepEmpty) fields.emplace_back(trimmed);
        current.clear();
    };
    // Example: "1, 9600 \r\n" gives "1" at the comma and "9600" at the CR once trimmed. The LF
    // adds nothing, since that field is empty and no comma came before it. "1,\r\n" gives "1" and
    // an empty speed.
    for (char c : content) {
        if (c == ',') {
            finish(true);
            afterComma = true;
        } else if (c == '\r' || c == '\n') {
            finish(afterComma);
            afterComma = false;
        } else {
            current += c;
        }
    }
    finish(afterComma);
    return fields;
}

std::optional<SettingsFault> parseSettings(const std::string& content, CommSettings& settings) {
    const std::vector<std::string> fields = splitFields(content);
    if (fields.empty()) return pastEndOfFile;
    const auto port = wholeNumber(fields[0]);
    if (!port) return typeMismatch;
    // The port is stored even when the speed field is missing. A value of 250 is kept as 100 and
    // -7 as -1; only clampedCommSettings narrows it further.
    settings.port = static_cast<int>(std::clamp<std::int64_t>(*port, -1, 100));
    if (fields.size() < 2) return pastEndOfFile;
    // The speed is kept as text, already trimmed by splitFields, so " 9600 " from the comm port
    // window form reads as "9600".
    settings.speed = fields[1];
    return std::nullopt;
}

// Up to maxSettingsBytes of the file: the line is short, anything longer is not ours. A
// missing file reads as empty.
std::optional<SettingsFault> readContent(const std::filesystem::path& file, std::string& content) {
    FileContent read = readRegularFile(file, maxSettingsBytes);
    content = std::move(read.bytes);
    switch (read.status) {
        case FileContent::Status::Read:
        case FileContent::Status::Missing:
            return std::nullopt;
        case FileContent::Status::NotAFile:
            return fileAccessError;
        case FileContent::Status::Failed:
            break;
    }
    // Only a Failed status reaches here, and its errno chooses the fault.
    return settingsFaultFor(read.errorNumber);
}

}  // namespace

std::optional<SettingsFault> loadCommSettings(const std::filesystem::path& file,
                                              CommSettings& settings) {
    std::string content;
    if (auto fault = readContent(file, content)) return fault;
    // An empty file is treated like a missing one: the caller's settings are written out, and the
    // result of that write becomes the load result.
    if (content.empty()) return saveCommSettings(file, settings);
    return parseSettings(content, settings);
}

std::optional<SettingsFault> readCommSettings(const std::filesystem::path& file,
                                              CommSettings& settings) {
    std::string content;
    if (auto fault = readContent(file, content)) return fault;
    if (content.empty()) return std::nullopt;
    return parseSettings(content, settings);
}

CommSettings clampedCommSettings(const CommSettings& settings) {
    CommSettings result;
    result.port = std::clamp(settings.port, 1, 99);
    const std::int64_t speed = leadingInteger(settings.speed);
    // Example: port 0 becomes 1 and 150 becomes 99; speed "19200" stays "19200" and "4800" becomes
    // "9600".
    result.speed = (speed == 9600 || speed == 19200) ? std::to_string(speed) : "9600";
    return result;
}

SettingsFault settingsFaultFor(int errorNumber) {
    switch (errorNumber) {
        case EACCES:
        case EPERM:
        case EROFS:
            return permissionDenied;
        case ENOENT:
        case ENOTDIR:
            return pathNotFound;
        case ENOSPC:
            return diskFull;
        default:
            return fileAccessError;
    }
}

std::optional<SettingsFault> writeSettingsText(const std::filesystem::path& file,
                                               const std::string& content) {
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        // A folder that cannot be made is a path not found, unless access was refused.
        if (error) {
            const SettingsFault fault = settingsFaultFor(error.value());
            // Example: EACCES keeps permissionDenied, while ENOSPC or ENOTDIR from making the
            // folder are both reported as pathNotFound.
            return fault == permissionDenied ? fault : pathNotFound;
        }
    }
    if (const auto failure = writeFileWhole(file, content)) {
        return settingsFaultFor(failure->errorNumber);
    }
    return std::nullopt;
}

std::optional<SettingsFault> saveCommSettings(const std::filesystem::path& file,
                                              const CommSettings& settings, CommSettingsForm form) {
    const std::string speed =
        form == CommSettingsForm::CommPortWindow ? ' ' + settings.speed + ' ' : settings.speed;
    return writeSettingsText(file, std::to_string(settings.port) + ',' + speed + "\r\n");
}

}  // namespace varnox::link
