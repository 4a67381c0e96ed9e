#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/FileAccess.h"

namespace varnox::core {

// The file of a set whose write failed, and why.
struct FileSetWriteFailure {
    std::filesystem::path file;
    FileWriteError error;
};

// Files that belong together (a program file set) and change together: each is written to a
// temporary file beside the file it replaces, and only once every one is written are they
// renamed over their destinations, in the order they were staged. Each destination, links
// followed to their end, must be a regular file or none, in a folder the program can write
// to. Temporary files not renamed are removed when the set goes out of scope.
class FileSetWrite {
public:
    FileSetWrite() = default;
    ~FileSetWrite();
    FileSetWrite(const FileSetWrite&) = delete;
    FileSetWrite& operator=(const FileSetWrite&) = delete;

    // Writes the temporary file of `file`. Refuses a destination that is not a regular file
    // or that another file of the set already leads to.
    std::optional<FileWriteError> stage(const std::filesystem::path& file, std::string_view bytes);
    // Renames the staged files over their destinations; stops at the first that fails.
    std::optional<FileSetWriteFailure> commit();
    // The files, as they were named to stage, that the commit replaced.
    const std::vector<std::filesystem::path>& replaced() const { return m_replaced; }

private:
    struct Staged {
        std::filesystem::path file;
        std::filesystem::path destination;
        std::filesystem::path temporary;
    };

    void removeTemporaries();

    std::vector<Staged> m_staged;
    std::vector<std::filesystem::path> m_replaced;
};

}  // namespace varnox::core
