#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace varnox::testing {

// The bytes the PC wrote in write mode, from the bytes it sent: (address, data) per byte.
// Attention and a mode byte start a mode; in write mode three bytes make a write, otherwise
// two make a read.
inline std::vector<std::pair<int, int>> writtenBytes(const std::vector<std::uint8_t>& sent) {
    std::vector<std::pair<int, int>> written;
    bool writeMode = false;
    for (std::size_t i = 0; i < sent.size();) {
        if (sent[i] == 0xFF && i + 1 < sent.size()) {
            writeMode = sent[i + 1] == 2;
            i += 2;
        } else if (writeMode && i + 2 < sent.size()) {
            written.emplace_back(sent[i] * 256 + sent[i + 1], sent[i + 2]);
            i += 3;
        } else {
            i += 2;  // a read: high and low byte
        }
    }
    return written;
}

}  // namespace varnox::testing
