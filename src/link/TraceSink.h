#pragma once

#include <cstdint>

#include "Clock.h"

namespace varnox::link {

enum class TraceDirection { Sent, Received };

// Optional observer of every byte the link sends and receives (the command-line trace,
// later a traffic window).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void traced(Duration at, TraceDirection direction, std::uint8_t byte) = 0;
};

}  // namespace varnox::link
