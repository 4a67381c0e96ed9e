/*
 * Turns successive readings of a counter into counts per minute, allowing for a wrap at m_range.
 * The first reading, or one whose time did not advance, gives no rate.
 */
#include "CounterRate.h"

#include <chrono>

namespace varnox::core {

std::optional<double> CounterRate::take(std::uint64_t count, link::Duration at) {
    const std::optional<Reading> last = m_last;
    m_last = Reading{count, at};
    if (!last || at <= last->at) return std::nullopt;
    const double minutes = std::chrono::duration<double, std::ratio<60>>(at - last->at).count();
    return static_cast<double>(countedSince(last->count, count)) / minutes;
}

std::uint64_t CounterRate::countedSince(std::uint64_t previous, std::uint64_t count) const {
    if (count >= previous) return count - previous;
    const std::uint64_t quarter = m_range / 4;
    // A wrap needs the old count in the top quarter and the new one in the bottom quarter. With
    // range 1000, 900 then 100 counts 200. Any other drop counts as a restart from zero.
    const bool wrapped = previous >= m_range - quarter && count < quarter;
    return wrapped ? m_range - previous + count : count;
}

}  // namespace varnox::core
