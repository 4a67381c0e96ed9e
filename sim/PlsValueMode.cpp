/*
 * Polls come in pairs whatever their value: the first reads m_value once and answers its low byte,
 * and the second answers the high byte kept from that read.
 */
#include "PlsValueMode.h"

namespace varnox::sim {

void PlsValueMode::receive(std::uint8_t, std::vector<std::uint8_t>& answers) {
    if (m_high) {
        answers.push_back(*m_high);
        m_high.reset();
        return;
    }
    const std::uint16_t value = m_pls.read(m_value);
    answers.push_back(static_cast<std::uint8_t>(value & 0xFF));
    m_high = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace varnox::sim
