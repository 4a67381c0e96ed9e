/*
 * Maps errno values of failed reads and writes onto the fixed set of faults shown to the user; any
 * value not listed, 0 included, becomes fileAccessError.
 */
#include "FileFault.h"

#include <cerrno>

namespace varnox::core {

using namespace fileFault;

FileFault fileFaultFor(int errorNumber) {
    switch (errorNumber) {
        case EACCES:
        case EPERM:
        case EROFS:
            return permissionDenied;
        case ENOENT:
        case ENOTDIR:
            return pathNotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // a file size limit stops a write as a full disk would
            return diskFull;
        default:
            return fileAccessError;
    }
}

FileFault fileFaultFor(const FileContent& content) {
    // NotAFile has errorNumber 0; it is mapped here directly to fileAccessError.
    if (content.status == FileContent::Status::NotAFile) return fileAccessError;
    return fileFaultFor(content.errorNumber);
}

FileFault fileFaultFor(const FileWriteError& error) {
    return fileFaultFor(error.errorNumber);
}

}  // namespace varnox::core
