#include "Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CellNames.h"

namespace varnox::core {
namespace {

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

// Values go to the board as number texts with a leading blank; the journal shows the number.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

Journal::Journal(std::filesystem::path file, Now now)
    : m_file(std::move(file)), m_now(std::move(now)) {}

void Journal::boardWritten(const link::BoardWrite& write) {
    append({localTimeText(m_now()), write.source, parameterLabel(write.target),
            trimmed(write.oldValue), trimmed(write.newValue), write.result});
}

bool Journal::append(const JournalEntry& entry) {
    std::string reason;
    if (writeLine(journalLine(entry), reason)) return true;
    if (!m_failureReported && m_failureReport) {
        m_failureReported = true;
        m_failureReport("The change journal " + m_file.string() + " cannot be written (" + reason +
                        "). Writes to the board go on without it.");
    }
    return false;
}

// O_APPEND puts every line at the end of the file even when another program (the GUI and
// the command line side by side) appends to it too; one write() per line keeps lines whole.
bool Journal::writeLine(const std::string& line, std::string& reason) {
    std::error_code folderError;
    std::filesystem::create_directories(m_file.parent_path(), folderError);
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    const bool isNew = ::fstat(fd, &info) == 0 && info.st_size == 0;
    const std::string text = isNew ? std::string(journalHeader) + "\r\n" + line : line;
    const bool written = writeAll(fd, text);
    if (!written) reason = std::strerror(errno);
    if (::close(fd) != 0 && written) {
        reason = std::strerror(errno);
        return false;
    }
    return written;
}

}  // namespace varnox::core
