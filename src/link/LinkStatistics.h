#pragma once

#include <cstdint>
#include <optional>

#include "Clock.h"

namespace varnox::link {

// What the link has counted since it was made or last reset: always on, a few integer
// increments per byte.
struct LinkStatistics {
    // Bytes sent that waited for the board's reply byte.
    std::uint64_t exchanges = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t timeouts = 0;
    std::uint64_t resyncs = 0;
    std::uint64_t wrongEchoes = 0;
    std::uint64_t retries = 0;
    std::uint64_t alertsRetried = 0;
    std::uint64_t alertsCancelled = 0;
    std::uint64_t deviceFailures = 0;
    // When the counting began, and when the board last answered (none yet).
    Duration since{};
    std::optional<Duration> lastAnswerAt;
    std::optional<Duration> lastTimeoutAt;
    std::optional<Duration> lastRetryAt;
};

}  // namespace varnox::link
