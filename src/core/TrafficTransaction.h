#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/Clock.h"
#include "link/TraceSink.h"

namespace varnox::core {

// What a line of the traffic monitor is, for filtering.
enum class TrafficKind : std::uint8_t {
    Attention,
    ModeSelect,
    MemoryRead,
    MemoryWrite,
    LimitSwitch,
    ProgramMode,
    Fault,
    Port,
    Raw,
};
inline constexpr int trafficKindCount = 9;

// The kind as a line shows it ("memory read").
std::string_view trafficKindName(TrafficKind kind);

// One byte on the wire as the link saw it go or come.
struct TrafficByte {
    link::Duration at{};
    link::TraceDirection direction = link::TraceDirection::Sent;
    std::uint8_t value = 0;
};

// A run of bytes decoded as one thing the program did on the link (an attention, a mode
// select, a memory read of a cell, a limit-switch command, a program record), or a fault the
// link noticed (no bytes of its own), or bytes that could not be placed (shown raw).
struct TrafficTransaction {
    // Given by the ring that keeps it: one more than the one before.
    std::uint64_t number = 0;
    // Its first byte, or when the link noticed the fault.
    link::Duration at{};
    TrafficKind kind = TrafficKind::Raw;
    std::string text;
    std::vector<TrafficByte> bytes;
};

}  // namespace varnox::core
