#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace varnox::testing {

// The memory accesses in the bytes the PC sent, in order: `visit(address, data)` for each
// byte written, `visit(address, -1)` for each byte read. Attention and a mode byte start a
// mode; in write mode three bytes make a write, otherwise two make a read. No cell the tests
// look at lies at 0xFF00 or above.
template <typename Visit>
void forEachAccess(const std::vector<std::uint8_t>& sent, Visit visit) {
    bool writeMode = false;
    for (std::size_t i = 0; i < sent.size();) {
        if (sent[i] == 0xFF) {
            // Attention; one repeated (the link's resync) selects no mode yet.
            const bool modeFollows = i + 1 < sent.size() && sent[i + 1] != 0xFF;
            if (modeFollows) writeMode = sent[i + 1] == 2;
            i += modeFollows ? 2 : 1;
        } else if (writeMode && i + 2 < sent.size()) {
            visit(sent[i] * 256 + sent[i + 1], int(sent[i + 2]));
            i += 3;
        } else {
            if (!writeMode && i + 1 < sent.size()) visit(sent[i] * 256 + sent[i + 1], -1);
            i += 2;
        }
    }
}

// The bytes the PC wrote in write mode: (address, data) per byte.
inline std::vector<std::pair<int, int>> writtenBytes(const std::vector<std::uint8_t>& sent) {
    std::vector<std::pair<int, int>> written;
    forEachAccess(sent, [&written](int address, int data) {
        if (data >= 0) written.emplace_back(address, data);
    });
    return written;
}

// The addresses of the bytes the PC read in read mode.
inline std::vector<int> readBytes(const std::vector<std::uint8_t>& sent) {
    std::vector<int> read;
    forEachAccess(sent, [&read](int address, int data) {
        if (data < 0) read.push_back(address);
    });
    return read;
}

// The board accesses since a mark, decoded from all the bytes the PC has sent so far.
class AccessesSinceMark {
public:
    void mark(const std::vector<std::uint8_t>& sent) {
        m_readMark = readBytes(sent).size();
        m_writeMark = writtenBytes(sent).size();
    }
    // The byte addresses read since the mark.
    std::vector<int> reads(const std::vector<std::uint8_t>& sent) const {
        const auto all = readBytes(sent);
        return {all.begin() + std::ptrdiff_t(m_readMark), all.end()};
    }
    // (address, data) of each byte written since the mark.
    std::vector<std::pair<int, int>> writes(const std::vector<std::uint8_t>& sent) const {
        const auto all = writtenBytes(sent);
        return {all.begin() + std::ptrdiff_t(m_writeMark), all.end()};
    }

private:
    std::size_t m_readMark = 0;
    std::size_t m_writeMark = 0;
};

}  // namespace varnox::testing
