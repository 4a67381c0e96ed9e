#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Direction.h"
#include "link/Clock.h"

namespace varnox::sim {

// The board's traffic as text, one line per byte: seconds since start, in or out, hex.
class ByteLog {
public:
    // Writes to `file` (not owned; line-buffered so the log can be followed live).
    explicit ByteLog(std::FILE* file);

    void log(Direction direction, std::uint8_t byte);

    // "0.001234 in ff"; built by hand so no locale can change the decimal point.
    static std::string line(link::Duration sinceStart, Direction direction, std::uint8_t byte);

private:
    std::FILE* m_file;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace varnox::sim
