#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnox::link {

// What reading a file found. Only regular files are read: a FIFO or a device named by
// mistake could block the program or never end.
struct FileContent {
    enum class Status { Read, Missing, NotAFile, Failed };
    Status status = Status::Failed;
    std::string bytes;       // at most the limit asked for
    bool truncated = false;  // the file holds more than the limit
    int errorNumber = 0;     // errno of a failure
    std::string error;       // why it failed, for the user

    bool read() const { return status == Status::Read; }
};

FileContent readRegularFile(const std::filesystem::path& file, std::size_t limit);

// A failed write: errno and its text.
struct FileWriteError {
    int errorNumber = 0;
    std::string description;
};

// Writes the file whole: a temporary file beside it, flushed to disk, then renamed over the
// old one, so a failure never leaves a cut-off file and the old one stays as it was. A
// link is followed and its target replaced; the old file's permissions are kept.
std::optional<FileWriteError> writeFileWhole(const std::filesystem::path& file,
                                             std::string_view bytes);

}  // namespace varnox::link
