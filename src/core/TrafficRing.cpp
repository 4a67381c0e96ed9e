/*
 * Keeps decoded transactions in a deque whose summed weight stays within the bound. push drops
 * whole transactions from the front until the newcomer fits, then numbers it from a counter that
 * clear leaves alone. Because numbers run on without holes and only the oldest leave, find turns a
 * number into a deque index by subtracting the first number held.
 */
#include "TrafficRing.h"

#include <algorithm>

namespace varnox::core {

std::size_t TrafficRing::weightOf(const TrafficTransaction& transaction) {
    return std::max<std::size_t>(1, transaction.bytes.size());
}

void TrafficRing::push(TrafficTransaction&& transaction) {
    const std::size_t weight = weightOf(transaction);
    // The empty check lets a transaction heavier than the bound still go in. With a bound of 10
    // and a newcomer of weight 12, everything held drops and the newcomer stays alone.
    while (!m_held.empty() && m_weight + weight > m_bound) {
        m_weight -= weightOf(m_held.front());
        m_held.pop_front();
    }
    transaction.number = m_next++;
    m_weight += weight;
    m_held.push_back(std::move(transaction));
}

void TrafficRing::clear() {
    m_held.clear();
    m_weight = 0;
}

const TrafficTransaction* TrafficRing::find(std::uint64_t number) const {
    if (number < firstNumber() || number >= m_next) return nullptr;
    return &m_held[static_cast<std::size_t>(number - firstNumber())];
}

std::size_t TrafficRing::memoryUse() const {
    // A string's own buffer holds 15 characters; longer texts live on the heap.
    constexpr std::size_t inlineText = 15;
    std::size_t bytes = m_held.size() * sizeof(TrafficTransaction);
    for (const TrafficTransaction& transaction : m_held) {
        bytes += transaction.bytes.capacity() * sizeof(TrafficByte);
        if (transaction.text.capacity() > inlineText) bytes += transaction.text.capacity() + 1;
    }
    return bytes;
}

}  // namespace varnox::core
