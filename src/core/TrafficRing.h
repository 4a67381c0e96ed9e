#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "TrafficTransaction.h"

namespace varnox::core {

// The last stretch of decoded traffic, bounded by the bytes it holds so that a day-long
// session cannot exhaust memory: the oldest transactions drop off whole. A fault line, which
// has no bytes, weighs one byte, so a storm of them is bounded too.
class TrafficRing {
public:
    static constexpr std::size_t defaultByteBound = 200'000;

    explicit TrafficRing(std::size_t byteBound = defaultByteBound) : m_bound(byteBound) {}

    // Numbers the transaction and keeps it, dropping the oldest to stay within the bound. A
    // transaction heavier than the whole bound is kept alone (the decoder makes none).
    void push(TrafficTransaction&& transaction);
    // Forgets everything held; the numbering goes on.
    void clear();

    std::size_t size() const { return m_held.size(); }
    bool empty() const { return m_held.empty(); }
    const TrafficTransaction& operator[](std::size_t index) const { return m_held[index]; }
    // The transaction of that number, or null when it has dropped off or was never made.
    const TrafficTransaction* find(std::uint64_t number) const;
    // The number of the oldest transaction held (nextNumber() when empty).
    std::uint64_t firstNumber() const { return m_next - m_held.size(); }
    std::uint64_t nextNumber() const { return m_next; }

    // The bytes held, as the bound counts them.
    std::size_t weight() const { return m_weight; }
    std::size_t byteBound() const { return m_bound; }
    // The heap the held transactions take, as far as the ring can tell (their records, byte
    // arrays and long texts).
    std::size_t memoryUse() const;

private:
    static std::size_t weightOf(const TrafficTransaction& transaction);

    std::deque<TrafficTransaction> m_held;
    std::size_t m_bound;
    std::size_t m_weight = 0;
    std::uint64_t m_next = 1;
};

}  // namespace varnox::core
