/*
 * Reads and writes the one-line comm settings file. readContent takes at most 4096 bytes of a
 * regular file, splitFields cuts them at commas and line ends, and parseSettings takes the port
 * and the speed from the first two fields. loadCommSettings writes the given settings into an
 * empty or missing file, while readCommSettings writes nothing. CommSettingsFileSource hands the
 * link what loadCommSettings read, clamped into range, and writes settings back when asked to
 * repair. Every write goes through writeSettingsText, which makes the folder first and turns
 * errors into FileFault values.
 */
#include "CommSettingsFile.h"

#include <algorithm>
#include <vector>

#include "FileAccess.h"
#include "link/Numbers.h"

namespace varnox::core {
namespace {

using link::CommSettings;
using link::leadingInteger;
using link::trimBlanks;
using link::wholeNumber;

using namespace fileFault;

// The cap handed to readRegularFile; a sound settings line is only a few bytes long.
constexpr std::size_t maxSettingsBytes = 4096;

// Fields end at a comma or a line end; blank lines between fields are skipped, an empty
// field between two commas is kept.
std::vector<std::string> splitFields(const std::string& content) {
    std::vector<std::string> fields;
    std::string current;
    // Tells a line end whether its field followed a comma: "1,\r\n" gives {"1", ""}, keeping the
    // empty speed, while the empty text between CR and LF is dropped.
    bool afterComma = false;
    const auto finish = [&](bool keepEmpty) {
        const std::string_view trimmed = trimBlanks(current);
        if (!trimmed.empty() || keepEmpty) fields.emplace_back(trimmed);
        current.clear();
    };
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
    // Catches a last field that has no line end after it, such as "1,9600" with nothing following.
    finish(afterComma);
    return fields;
}

// Fields past the second are ignored. A file with only a port still sets settings.port before it
// reports pastEndOfFile.
std::optional<FileFault> parseSettings(const std::string& content, CommSettings& settings) {
    const std::vector<std::string> fields = splitFields(content);
    if (fields.empty()) return pastEndOfFile;
    const auto port = wholeNumber(fields[0]);
    if (!port) return typeMismatch;
    // The port is clamped while it is still 64-bit, so a huge value cannot overflow the narrowing
    // to int: "500" becomes 100, "-7" becomes -1.
    settings.port = static_cast<int>(std::clamp<std::int64_t>(*port, -1, 100));
    if (fields.size() < 2) return pastEndOfFile;
    // The speed is kept as text and is not checked here.
    settings.speed = fields[1];
    return std::nullopt;
}

// Up to maxSettingsBytes of the file: the line is short, anything longer is not ours. A
// missing file reads as empty.
std::optional<FileFault> readContent(const std::filesystem::path& file, std::string& content) {
    FileContent read = readRegularFile(file, maxSettingsBytes);
    content = std::move(read.bytes);
    // Any other status becomes a fault; content already holds whatever bytes came back.
    if (read.read() || read.status == FileContent::Status::Missing) return std::nullopt;
    return fileFaultFor(read);
}

}  // namespace

std::optional<FileFault> loadCommSettings(const std::filesystem::path& file,
                                          CommSettings& settings) {
    std::string content;
    if (auto fault = readContent(file, content)) return fault;
    // A missing or zero-length file gets the caller's settings written into it, and the write's
    // fault, if any, is returned.
    if (content.empty()) return saveCommSettings(file, settings);
    return parseSettings(content, settings);
}

std::optional<FileFault> readCommSettings(const std::filesystem::path& file,
                                          CommSettings& settings) {
    std::string content;
    if (auto fault = readContent(file, content)) return fault;
    if (content.empty()) return std::nullopt;
    return parseSettings(content, settings);
}

CommSettings clampedCommSettings(const CommSettings& settings) {
    CommSettings result;
    // Only port and speed are set on a fresh CommSettings. The speed counts by its leading
    // integer, so "19200" stays "19200" and "4800" becomes "9600".
    result.port = std::clamp(settings.port, 1, 99);
    const std::int64_t speed = leadingInteger(settings.speed);
    result.speed = (speed == 9600 || speed == 19200) ? std::to_string(speed) : "9600";
    return result;
}

std::optional<FileFault> writeSettingsText(const std::filesystem::path& file,
                                           const std::string& content) {
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    // An empty parent path means the file sits in the current folder, so no folder is made.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        // A folder that cannot be made is a path not found, unless access was refused.
        if (error) {
            const FileFault fault = fileFaultFor(error.value());
            // Any failure other than a refused access is reported as pathNotFound.
            return fault == permissionDenied ? fault : pathNotFound;
        }
    }
    if (const auto failure = writeFileWhole(file, content)) {
        return fileFaultFor(*failure);
    }
    return std::nullopt;
}

std::optional<link::SettingsError> CommSettingsFileSource::load(CommSettings& settings) {
    const std::optional<FileFault> fault = loadCommSettings(m_file, settings);
    // On a fault the settings are passed back unclamped, and the fault's number and description
    // become the link's SettingsError.
    if (fault) return link::SettingsError{fault->number, fault->description};
    // Corrected in memory only: a good file keeps what it held.
    settings = clampedCommSettings(settings);
    return std::nullopt;
}

void CommSettingsFileSource::repair(const CommSettings& settings) {
    // The result of the write is not looked at.
    saveCommSettings(m_file, settings);
}

void createCommSettingsIfMissing(const std::filesystem::path& file) {
    std::error_code error;
    // symlink_status does not follow links, so a link at this path counts as present even when its
    // target is missing, and it is left alone.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) return;
    saveCommSettings(file, CommSettings{});
}

void OpenRSComm(link::RSComm& link, link::SerialPort& CommObj) {
    // The link reads its own settings file through this source while it opens.
    CommSettingsFileSource source(link.CommSettingsFile());
    link.OpenRSComm(CommObj, source);
}

std::optional<FileFault> saveCommSettings(const std::filesystem::path& file,
                                          const CommSettings& settings, CommSettingsForm form) {
    // The window form puts a blank on each side of the speed: port 1 and "9600" give "1, 9600
    // \r\n", and the link form gives "1,9600\r\n". splitFields trims both to the same fields.
    const std::string speed =
        form == CommSettingsForm::CommPortWindow ? ' ' + settings.speed + ' ' : settings.speed;
    return writeSettingsText(file, std::to_string(settings.port) + ',' + speed + "\r\n");
}

}  // namespace varnox::core
