#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace varnox::core {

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

// Where a write to a path lands: the end of its chain of symbolic links, and what is there.
struct WriteDestination {
    enum class Kind { NewFile, RegularFile, Stream, Folder, Other };
    std::filesystem::path path;
    Kind kind = Kind::NewFile;
};

// Follows `file` through its links; a missing end is where a new file goes. Fails on a loop of
// links or a path that cannot be looked at.
std::variant<WriteDestination, FileWriteError> writeDestination(const std::filesystem::path& file);

// Why a destination of this kind is not written: a folder, or something that is neither a
// file, a FIFO nor a character device (a socket, a disk).
FileWriteError refusedDestination(WriteDestination::Kind kind);

// Writes `bytes` to a new temporary file in the folder of `destination`, flushed to disk, with
// the permissions of the file it is to replace (the user's default for a new file). Its path.
std::variant<std::filesystem::path, FileWriteError> writeTemporaryBeside(
    const std::filesystem::path& destination, std::string_view bytes);

// Writes the file whole, whatever stands at its name (links followed to their end):
// - a regular file, or nothing, gets a temporary file beside it, flushed to disk, then renamed
//   over it, so a failure never leaves a cut-off file and the old one stays as it was; the old
//   file's permissions are kept;
// - a FIFO or a character device (a terminal, /dev/null) is written into as it is; a FIFO that
//   nobody reads from is refused at once instead of waited on;
// - "-" is standard output;
// - a folder, or anything else, is refused and left alone.
std::optional<FileWriteError> writeFileWhole(const std::filesystem::path& file,
                                             std::string_view bytes);

}  // namespace varnox::core
