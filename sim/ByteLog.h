#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "Direction.h"
#include "link/Clock.h"

namespace varnox::sim {

// The board's traffic as text, one line per byte: seconds since start, in or out, hex. What
// the board made of the bytes goes between them as event lines: seconds, then the event's
// text, whose first word names the part of the board ("0.001234 pls clear ch3"), never "in"
// or "out".
class ByteLog {
public:
    // Writes to `file` (not owned; line-buffered so the log can be followed live).
    explicit ByteLog(std::FILE* file);

    void log(Direction direction, std::uint8_t byte);
    void event(std::string_view text);

    // "0.001234 in ff"; built by hand so no locale can change the decimal point.
    static std::string line(link::Duration sinceStart, Direction direction, std::uint8_t byte);
    // "0.001234 pls clear ch3".
    static std::string eventLine(link::Duration sinceStart, std::string_view text);

private:
    std::FILE* m_file;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace varnox::sim
