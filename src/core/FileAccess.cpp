/*
 * Reads and writes files through POSIX calls, with care for what actually stands at a path.
 * readRegularFile opens without blocking, refuses anything but a regular file and reads at most
 * one byte past the limit, to tell whether more was there. writeFileWhole follows the chain of
 * links with writeDestination, then writes a temporary file beside a regular or new file and
 * renames it over, writes straight into a FIFO or character device, or refuses. Descriptor closes
 * each opened descriptor on every return path; its explicit close is used where the close result
 * must be reported. Each failure carries the errno saved right after the failing call, and its
 * text.
 */
#include "FileAccess.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varnox::core {
namespace {

std::string errorText(int number) {
    return std::strerror(number);
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    // Takes ownership of `fd`; a negative value means nothing to close, so the result of a failed
    // open can be wrapped as it is.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting the result (a delayed write error shows here).
    bool close() {
        // m_fd becomes -1 before closing, so the destructor never closes the number a second time,
        // whatever close returns.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The caller passes errno it saved itself, since strerror and other calls may change errno.
FileContent failure(FileContent::Status status, int number) {
    FileContent content;
    content.status = status;
    content.errorNumber = number;
    content.error = errorText(number);
    return content;
}

// write may take fewer bytes than asked, so the loop goes on with the rest; EINTR is retried, and
// a return of 0 counts as failure so the loop cannot spin. errno is left as the failed write set
// it.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

FileWriteError writeError(int number) {
    return {number, errorText(number)};
}

// Writes into a pipe or FIFO whose reader may have gone: the write fails with EPIPE instead of
// the signal ending the program.
std::optional<FileWriteError> writeWithoutPipeSignal(int fd, std::string_view bytes) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t old;
    // SIGPIPE is blocked for this thread only, and only around the write, so a reader that has
    // gone gives EPIPE instead of the signal.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const bool written = writeAll(fd, bytes);
    // Saved at once: sigtimedwait and pthread_sigmask may change errno before it is reported.
    const int number = errno;
    if (!written && number == EPIPE) {
        // The blocked SIGPIPE stays pending; taking it here with a zero timeout keeps it from
        // being delivered when the old mask comes back.
        const timespec noWait{};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (written) return std::nullopt;
    return writeError(number);
}

// A FIFO or a character device, written as it is. Opening does not block, so a FIFO without
// a reader (or a terminal waiting for its line) cannot hold the program.
std::optional<FileWriteError> writeInto(const std::filesystem::path& stream,
                                        std::string_view bytes) {
    // O_NOCTTY stops a terminal from becoming the program's controlling terminal; a write-only,
    // non-blocking open of a FIFO with no reader fails with ENXIO.
    Descriptor fd(::open(stream.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENXIO) return FileWriteError{ENXIO, "Nothing reads from the FIFO."};
        return writeError(errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return writeError(errno);
    // Checked on the opened descriptor, so what is written is what was checked, even if the path
    // changed since writeDestination looked.
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
        return refusedDestination(WriteDestination::Kind::Other);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Clearing O_NONBLOCK lets the write wait for room in a full pipe instead of failing part-way
    // with EAGAIN.
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return writeError(errno);
    }
    if (auto failure = writeWithoutPipeSignal(fd.get(), bytes)) return failure;
    if (!fd.close()) return writeError(errno);
    return std::nullopt;
}

std::optional<FileWriteError> replaceWhole(const std::filesystem::path& destination,
                                           std::string_view bytes) {
    auto written = writeTemporaryBeside(destination, bytes);
    if (auto* failure = std::get_if<FileWriteError>(&written)) return *failure;
    const auto& temporary = std::get<std::filesystem::path>(written);
    // The temporary lies in the destination's folder, so the rename stays on one file system and
    // replaces the old file in one step; errno is saved before unlink can change it.
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        const int number = errno;
        ::unlink(temporary.c_str());
        return writeError(number);
    }
    return std::nullopt;
}

// The mode a new file gets: that of the file it replaces, else read-write as the user's
// file creation mask allows.
mode_t modeFor(const std::filesystem::path& file) {
    struct stat info {};
    // 07777 keeps the permission, set-id and sticky bits and drops the file type bits.
    if (::stat(file.c_str(), &info) == 0) return info.st_mode & 07777;
    // The mask can only be read by setting it, so it is set to 0 and put back at once; a mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

WriteDestination::Kind kindOf(mode_t mode) {
    using Kind = WriteDestination::Kind;
    // Sockets, block devices and anything else not listed become Other, which writeFileWhole
    // refuses.
    if (S_ISREG(mode)) return Kind::RegularFile;
    if (S_ISFIFO(mode) || S_ISCHR(mode)) return Kind::Stream;
    if (S_ISDIR(mode)) return Kind::Folder;
    return Kind::Other;
}

}  // namespace

FileContent readRegularFile(const std::filesystem::path& file, std::size_t limit) {
    // Not blocking on open, so a FIFO without a writer cannot hold the program.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        // ENOENT is kept apart as Missing so callers can tell a file that is absent from one that
        // failed.
        const int number = errno;
        return failure(
            number == ENOENT ? FileContent::Status::Missing : FileContent::Status::Failed, number);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failure(FileContent::Status::Failed, errno);
    if (!S_ISREG(info.st_mode)) {
        FileContent content;
        // No errno is set here; errorNumber stays 0.
        content.status = FileContent::Status::NotAFile;
        content.error = "It is not a file.";
        return content;
    }
    FileContent content;
    // One byte past the limit: with a limit of 100, a file of 101 or more bytes fills the buffer
    // and is marked truncated, keeping 100 bytes; a file of exactly 100 is not. A larger file is
    // never read in full.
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

std::variant<WriteDestination, FileWriteError> writeDestination(const std::filesystem::path& file) {
    // The limit the system puts on the links of one path.
    constexpr int mostLinks = 40;
    std::filesystem::path at = file;
    // Each pass follows one link, so at most 41 paths are looked at before ELOOP is given.
    for (int link = 0; link <= mostLinks; ++link) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) {
            // A missing end gives the link's target, not the link: a dangling link gets a new file
            // where it points, and the link stays.
            if (errno == ENOENT) return WriteDestination{at, WriteDestination::Kind::NewFile};
            return writeError(errno);
        }
        if (!S_ISLNK(info.st_mode)) return WriteDestination{at, kindOf(info.st_mode)};
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) return writeError(error.value());
        // A relative target is taken from the link's own folder: /a/b pointing to ../c gives
        // /a/../c.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return writeError(ELOOP);
}

FileWriteError refusedDestination(WriteDestination::Kind kind) {
    // A folder gets the text of EISDIR; every other kind gets EINVAL with a fixed text.
    if (kind == WriteDestination::Kind::Folder) return writeError(EISDIR);
    return {EINVAL, "It is not a file."};
}

std::variant<std::filesystem::path, FileWriteError> writeTemporaryBeside(
    const std::filesystem::path& destination, std::string_view bytes) {
    // A bare file name has no parent, so "." puts the temporary in the working folder.
    const std::filesystem::path folder =
        destination.has_parent_path() ? destination.parent_path() : std::filesystem::path(".");
    // "/data/line.sdt" gives "/data/.line.sdt.XXXXXX"; mkstemp replaces the Xs and creates the
    // file, so the mode from modeFor is applied afterwards by fchmod.
    std::string pattern = (folder / ("." + destination.filename().string() + ".XXXXXX")).string();
    const mode_t mode = modeFor(destination);
    Descriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) return writeError(errno);
    const std::filesystem::path temporary = pattern;
    // Written, given its mode and flushed to disk before it is closed, so a later rename never
    // puts unwritten content in place; on any failure errno is saved, then the temporary removed.
    if (!writeAll(fd.get(), bytes) || ::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0 ||
        !fd.close()) {
        const int number = errno;
        ::unlink(temporary.c_str());
        return writeError(number);
    }
    return temporary;
}

std::optional<FileWriteError> writeFileWhole(const std::filesystem::path& file,
                                             std::string_view bytes) {
    // "-" is checked before any path lookup, so a file named "-" in the working folder can only be
    // reached as "./-".
    if (file == "-") return writeWithoutPipeSignal(STDOUT_FILENO, bytes);
    const auto destination = writeDestination(file);
    if (const auto* failure = std::get_if<FileWriteError>(&destination)) return *failure;
    // `path` is the end of the link chain: a link stays as it is, and the file it leads to is the
    // one replaced.
    const auto& [path, kind] = std::get<WriteDestination>(destination);
    switch (kind) {
        case WriteDestination::Kind::NewFile:
        case WriteDestination::Kind::RegularFile:
            return replaceWhole(path, bytes);
        case WriteDestination::Kind::Stream:
            return writeInto(path, bytes);
        case WriteDestination::Kind::Folder:
        case WriteDestination::Kind::Other:
            break;
    }
    return refusedDestination(kind);
}

}  // namespace varnox::core
