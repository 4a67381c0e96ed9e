#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnox::core {

// A CSV file the program only ever appends to (the change journal, the shift log): its
// header is written with the first line, each line goes out in one write at the end of the
// file, so two programs appending side by side (the GUI and the command line) keep their
// lines whole, and a crash loses at most the line being written.

// The fields as one CSV line (RFC 4180 quoting, CR LF at the end). Line breaks inside a
// field become blanks, so every line of the file is one record.
std::string csvLine(const std::vector<std::string_view>& fields);
// The fields of one CSV line (without its line end); nothing when its quoting is broken.
std::optional<std::vector<std::string>> csvFields(std::string_view line);

// Appends `line` (ending in CR LF) to `file`, making the file's folder and, for a new or
// empty file, writing `header` first. False with the reason when it could not.
bool appendCsvLine(const std::filesystem::path& file, std::string_view header,
                   const std::string& line, std::string& reason);

// How reading a log went.
struct CsvLogRead {
    // Lines skipped because they were damaged (broken quoting, a record the reader refused,
    // a line too long to be one).
    int damagedLines = 0;
    // Why the file could not be read; empty when it was read or is simply not there yet.
    std::string error;
};

// Hands each record of `file` to `take`, oldest first, skipping `header` on the first line
// and empty lines; `take` returns false for a record it cannot use, which counts as damaged.
// A line longer than any record is skipped unread, so a damaged or foreign file never takes
// unbounded memory for one line.
CsvLogRead readCsvLog(const std::filesystem::path& file, std::string_view header,
                      const std::function<bool(const std::vector<std::string>&)>& take);

}  // namespace varnox::core
