/*
 * Alternates two bytes: the first is echoed and kept as the high byte, and the second completes
 * the address and is answered with Board::answerRead's byte.
 */
#include "MemoryReadMode.h"

#include "Board.h"

namespace varnox::sim {

void MemoryReadMode::receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    if (!m_high) {
        m_high = byte;
        answers.push_back(byte);
        return;
    }
    answers.push_back(m_board.answerRead(static_cast<std::uint16_t>(*m_high << 8 | byte)));
    m_high.reset();
}

}  // namespace varnox::sim
