#include "CsvLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace varnox::core {
namespace {

constexpr std::size_t longestLine = 64 * 1024;

std::string quoted(std::string_view field) {
    std::string text;
    bool needsQuotes = !field.empty() && (field.front() == ' ' || field.back() == ' ');
    for (char c : field) {
        if (c == '\r' || c == '\n') c = ' ';
        if (c == '"') text += '"';
        needsQuotes = needsQuotes || c == '"' || c == ',';
        text += c;
    }
    return needsQuotes ? '"' + text + '"' : text;
}

// Writes all of `text` to `fd`; false (errno set) when it could not.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The next line without its end; `tooLong` when it ran past longestLine (the rest of it is
// skipped). False at the end of the file.
bool nextLine(std::streambuf& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        any = true;
        if (c == '\n') break;
        if (line.size() < longestLine) {
            line += static_cast<char>(c);
        } else {
            tooLong = true;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace

std::string csvLine(const std::vector<std::string_view>& fields) {
    std::string line;
    for (const auto field : fields) line += (line.empty() ? "" : ",") + quoted(field);
    return line + "\r\n";
}

std::optional<std::vector<std::string>> csvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool inQuotes = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == ',') {
            fields.emplace_back();
            wasQuoted = false;
        } else if (c == '"') {
            // A quote opens a field only at its start.
            if (!fields.back().empty() || wasQuoted) return std::nullopt;
            inQuotes = wasQuoted = true;
        } else {
            if (wasQuoted) return std::nullopt;
            fields.back() += c;
        }
    }
    if (inQuotes) return std::nullopt;
    return fields;
}

// O_APPEND puts every line at the end of the file even when another program appends to it
// too; one write() per line keeps lines whole.
bool appendCsvLine(const std::filesystem::path& file, std::string_view header,
                   const std::string& line, std::string& reason) {
    std::error_code folderError;
    std::filesystem::create_directories(file.parent_path(), folderError);
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    const bool isNew = ::fstat(fd, &info) == 0 && info.st_size == 0;
    std::string text = isNew ? std::string(header) + "\r\n" + line : line;
    // A line a crash cut off ends where it stopped: the new line starts on a line of its own.
    char last = '\n';
    if (!isNew && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
        text.insert(0, "\r\n");
    }
    const bool written = writeAll(fd, text);
    if (!written) reason = std::strerror(errno);
    if (::close(fd) != 0 && written) {
        reason = std::strerror(errno);
        return false;
    }
    return written;
}

CsvLogRead readCsvLog(const std::filesystem::path& file, std::string_view header,
                      const std::function<bool(const std::vector<std::string>&)>& take) {
    CsvLogRead read;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return read;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.error = std::strerror(errno);
        return read;
    }
    std::string line;
    bool first = true;
    bool tooLong = false;
    while (nextLine(*in.rdbuf(), line, tooLong)) {
        const bool isHeader = first && !tooLong && line == header;
        first = false;
        if (tooLong) {
            ++read.damagedLines;
            continue;
        }
        if (isHeader || line.empty()) continue;
        const auto fields = csvFields(line);
        if (!fields || !take(*fields)) ++read.damagedLines;
    }
    return read;
}

}  // namespace varnox::core
