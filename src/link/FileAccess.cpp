/*
 * Wraps POSIX file calls for two jobs: reading a regular file up to a byte cap, and replacing a
 * file whole through a temporary beside it. Descriptor closes whatever descriptor it holds on
 * every return path. Both paths report failures as an errno plus its strerror text.
 */
#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnox::link {
namespace {

std::string errorText(int number) {
    return std::strerror(number);
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting the result (a delayed write error shows here).
    bool close() {
        // The descriptor is marked closed before ::close so the destructor does not close it a
        // second time, even when closing fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

FileContent failure(FileContent::Status status, int number) {
    FileContent content;
    content.status = status;
    content.errorNumber = number;
    content.error = errorText(number);
    return content;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure rather than looping forever; a partial write moves
        // on to the remaining bytes.
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The mode a new file gets: that of the file it replaces, else read-write as the user's
// file creation mask allows.
mode_t modeFor(const std::filesystem::path& file) {
    struct stat info {};
    // The mask keeps the permission, set-id and sticky bits and drops the file type.
    if (::stat(file.c_str(), &info) == 0) return info.st_mode & 07777;
    // The mask can only be read by setting it, so it is set to 0 and put straight back; with a
    // mask of 022 the mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

FileContent readRegularFile(const std::filesystem::path& file, std::size_t limit) {
    // Not blocking on open, so a FIFO without a writer cannot hold the program.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int number = errno;
        return failure(
            number == ENOENT ? FileContent::Status::Missing : FileContent::Status::Failed, number);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failure(FileContent::Status::Failed, errno);
    if (!S_ISREG(info.st_mode)) {
        FileContent content;
        content.status = FileContent::Status::NotAFile;
        content.error = "It is not a file.";
        return content;
    }
    FileContent content;
    // One byte beyond the limit is requested to tell a file of exactly the limit from a longer
    // one. With limit 4096, a 5000-byte file reads 4097 bytes, is marked truncated and keeps 4096.
    content.bytes.resize(limit + 1);
    std::size_t done = 0;
    while (done < content.bytes.size()) {
        const ssize_t got =
            ::read(fd.get(), content.bytes.data() + done, content.bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure(FileContent::Status::Failed, errno);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    content.truncated = done > limit;
    content.bytes.resize(std::min(done, limit));
    content.status = FileContent::Status::Read;
    return content;
}

std::optional<FileWriteError> writeFileWhole(const std::filesystem::path& file,
                                             std::string_view bytes) {
    std::error_code ignored;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, ignored)) {
        // The link's target is what gets replaced, so the link itself survives; when resolving
        // fails, the path is used as given.
        target = std::filesystem::weakly_canonical(file, ignored);
        if (ignored) target = file;
    }
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // The temporary lies in the target's own folder, so the final rename stays on one file system;
    // mkstemp fills in the XXXXXX.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const mode_t mode = modeFor(target);
    Descriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) return FileWriteError{errno, errorText(errno)};
    const std::filesystem::path temporary = pattern;
    const auto fail = [&temporary](int number) {
        ::unlink(temporary.c_str());
        return FileWriteError{number, errorText(number)};
    };
    // fchmod replaces the mode mkstemp gave, and fsync puts the data on disk before the name is
    // switched.
    if (!writeAll(fd.get(), bytes) || ::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) {
        return fail(errno);
    }
    if (!fd.close()) return fail(errno);
    // Until this rename the old file is untouched; each failure above removes the temporary.
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    return std::nullopt;
}

}  // namespace varnox::link
