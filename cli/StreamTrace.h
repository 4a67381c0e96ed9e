#pragma once

#include <cstdio>
#include <ostream>

#include "link/TraceSink.h"

namespace varnox::cli {

// One line per byte on the wire: seconds since the link started, direction, hex.
class StreamTrace final : public link::TraceSink {
public:
    StreamTrace(std::ostream& out, link::Duration origin) : m_out(out), m_origin(origin) {}

    void traced(link::Duration at, link::TraceDirection direction, std::uint8_t byte) override {
        char line[48];
        const double seconds = std::chrono::duration<double>(at - m_origin).count();
        std::snprintf(line, sizeof line, "%.6f %s %02x\n", seconds,
                      direction == link::TraceDirection::Sent ? "->" : "<-", byte);
        m_out << line;
    }

private:
    std::ostream& m_out;
    link::Duration m_origin;
};

}  // namespace varnox::cli
