/*
 * Answers each byte, whatever its value, with the config byte at m_next, wrapping after
 * configSize.
 */
#include "PlsUploadMode.h"

namespace varnox::sim {

void PlsUploadMode::receive(std::uint8_t, std::vector<std::uint8_t>& answers) {
    answers.push_back(m_pls.config()[m_next]);
    m_next = (m_next + 1) % LimitSwitch::configSize;
}

}  // namespace varnox::sim
