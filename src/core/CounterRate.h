#pragma once

#include <cstdint>
#include <optional>

#include "link/Clock.h"

namespace varnox::core {

// How fast a board counter grows, per minute, from successive readings. A count below the
// one before means the counter started again: from the top of its range when the earlier
// count stood in the top quarter and the new one in the bottom quarter (it wrapped), from 0
// otherwise (a shift change or "Reset Rejects" cleared it), so the rate never goes negative.
class CounterRate {
public:
    // `range`: the count at which the counter wraps to 0 (2^32 for a double word).
    explicit CounterRate(std::uint64_t range) : m_range(range) {}

    // The rate since the last reading taken; nothing for the first reading, or when no time
    // has passed since the last one. A failed read is simply not taken: the next rate then
    // spans the gap.
    std::optional<double> take(std::uint64_t count, link::Duration at);
    // Sampling stopped for a while: the next reading starts afresh.
    void forget() { m_last.reset(); }

private:
    std::uint64_t countedSince(std::uint64_t previous, std::uint64_t count) const;

    struct Reading {
        std::uint64_t count;
        link::Duration at;
    };
    std::uint64_t m_range;
    std::optional<Reading> m_last;
};

}  // namespace varnox::core
