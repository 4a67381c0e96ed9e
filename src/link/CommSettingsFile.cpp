#include "CommSettingsFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "Numbers.h"

namespace varnox::link {
namespace {

const SettingsFault pathNotFound{76, "Path not found"};
const SettingsFault fileAccessError{75, "Path/File access error"};
const SettingsFault pastEndOfFile{62, "Input past end of file"};
const SettingsFault typeMismatch{13, "Type mismatch"};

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
    settings.port = static_cast<int>(std::clamp<std::int64_t>(*port, -1, 100));
    if (fields.size() < 2) return pastEndOfFile;
    settings.speed = fields[1];
    return std::nullopt;
}

// Up to maxSettingsBytes of the file: the line is short, anything longer is not ours. A
// missing file reads as empty.
std::optional<SettingsFault> readContent(const std::filesystem::path& file, std::string& content) {
    content.clear();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return fileAccessError;
    content.assign(maxSettingsBytes, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return fileAccessError;
    return std::nullopt;
}

}  // namespace

std::optional<SettingsFault> loadCommSettings(const std::filesystem::path& file,
                                              CommSettings& settings) {
    std::string content;
    if (auto fault = readContent(file, content)) return fault;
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
    result.speed = (speed == 9600 || speed == 19200) ? std::to_string(speed) : "9600";
    return result;
}

std::optional<SettingsFault> saveCommSettings(const std::filesystem::path& file,
                                              const CommSettings& settings, CommSettingsForm form) {
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) return pathNotFound;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string speed =
        form == CommSettingsForm::CommPortWindow ? ' ' + settings.speed + ' ' : settings.speed;
    out << settings.port << ',' << speed << "\r\n";
    out.close();
    if (!out) return fileAccessError;
    return std::nullopt;
}

}  // namespace varnox::link
