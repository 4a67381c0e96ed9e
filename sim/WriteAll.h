#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace varnox::sim {

// Writes the whole buffer to the descriptor, going on after interrupted writes; when the
// other side reads no more, the rest is dropped.
inline void writeAll(int fd, const void* data, std::size_t size) {
    const auto* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace varnox::sim
