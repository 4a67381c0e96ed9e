#pragma once

#include <string>

#include "FileAccess.h"

namespace varnox::core {

// A failure reading or writing a file, numbered as the user is shown it: the numbers and texts
// the original environment gave its file errors.
struct FileFault {
    int number = 0;
    std::string description;

    bool operator==(const FileFault&) const = default;
};

namespace fileFault {
inline const FileFault typeMismatch{13, "Type mismatch"};
inline const FileFault diskFull{61, "Disk full"};
inline const FileFault pastEndOfFile{62, "Input past end of file"};
inline const FileFault permissionDenied{70, "Permission denied"};
inline const FileFault fileAccessError{75, "Path/File access error"};
inline const FileFault pathNotFound{76, "Path not found"};
}  // namespace fileFault

// The fault a failed file operation with this errno is shown as; every file box of the program
// numbers its errors through here.
FileFault fileFaultFor(int errorNumber);
// A read that failed, or found something other than a file.
FileFault fileFaultFor(const FileContent& content);
FileFault fileFaultFor(const FileWriteError& error);

}  // namespace varnox::core
