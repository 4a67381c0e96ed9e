/*
 * Runs a four-byte cycle for each channel. The channel byte fetches its next switching point with
 * recall() and is acknowledged. Three polls, whose values are ignored, are answered with its
 * state, the position's low byte and then its high byte.
 */
#include "PlsRecallMode.h"

#include "Board.h"

namespace varnox::sim {

void PlsRecallMode::receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    switch (m_step) {
        case Step::Channel:
            m_edge = m_pls.recall(byte);
            answers.push_back(Board::acknowledge);
            m_step = Step::State;
            return;
        case Step::State:
            answers.push_back(m_edge.state);
            m_step = Step::Low;
            return;
        case Step::Low:
            answers.push_back(static_cast<std::uint8_t>(m_edge.position & 0xFF));
            m_step = Step::High;
            return;
        case Step::High:
            // The fault replaces only the high byte, and the low byte sent before it stays true.
            answers.push_back(m_pls.faults().recallHighByte
                                  ? LimitSwitch::faultyPositionHigh
                                  : static_cast<std::uint8_t>(m_edge.position >> 8));
            m_step = Step::Channel;
            return;
    }
}

}  // namespace varnox::sim
