/*
 * Cycles through three steps and echoes every byte: high address byte, low byte, then a data byte
 * stored by Board::writeByte. The next byte starts a new address, which is why only the High step
 * is a command boundary.
 */
#include "MemoryWriteMode.h"

#include "Board.h"

namespace varnox::sim {

void MemoryWriteMode::receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    answers.push_back(byte);
    switch (m_step) {
        case Step::High:
            m_address = static_cast<std::uint16_t>(byte << 8);
            m_step = Step::Low;
            break;
        case Step::Low:
            m_address = static_cast<std::uint16_t>(m_address | byte);
            m_step = Step::Data;
            break;
        case Step::Data:
            m_board.writeByte(m_address, byte);
            m_step = Step::High;
            break;
    }
}

}  // namespace varnox::sim
