#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

namespace varnox::testing {

// A FIFO made at `path` with a reader that takes everything written into it, as it comes,
// until take(). The reader is there before any writer opens the FIFO; the FIFO is also held
// open for writing, so the reader waits for a writer's data instead of reading its end.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        m_readEnd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        m_heldWriteEnd = ::open(path.c_str(), O_WRONLY);
        if (m_readEnd < 0 || m_heldWriteEnd < 0) return;
        ::fcntl(m_readEnd, F_SETFL, ::fcntl(m_readEnd, F_GETFL) & ~O_NONBLOCK);
        m_reader = std::thread([this] {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(m_readEnd, buffer, sizeof buffer)) > 0) {
                m_bytes.append(buffer, static_cast<std::size_t>(got));
            }
        });
    }
    ~FifoReader() { take(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool ready() const { return m_reader.joinable(); }

    // What the writers wrote, once they have closed the FIFO.
    std::string take() {
        if (m_heldWriteEnd >= 0) ::close(m_heldWriteEnd);
        m_heldWriteEnd = -1;
        if (m_reader.joinable()) m_reader.join();
        if (m_readEnd >= 0) ::close(m_readEnd);
        m_readEnd = -1;
        return m_bytes;
    }

private:
    int m_readEnd = -1;
    int m_heldWriteEnd = -1;
    std::string m_bytes;
    std::thread m_reader;
};

}  // namespace varnox::testing
