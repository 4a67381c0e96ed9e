/*
 * Gathers m_length bytes, acknowledging each, and calls m_apply once with all of them. It then
 * loads the busy count from the switch's faults. From then on every byte goes to readyWait(): a
 * query, a poll answered busy or ready, and after ready one closing byte.
 */
#include "PlsCommandMode.h"

#include "Board.h"

namespace varnox::sim {

void PlsCommandMode::receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    // Once the command is complete, every later byte belongs to the ready wait.
    if (m_received == m_length) return readyWait(byte, answers);
    m_bytes[m_received++] = byte;
    answers.push_back(Board::acknowledge);
    if (m_received < m_length) return;
    m_apply(std::span<const std::uint8_t>(m_bytes.data(), m_length));
    // Read as the command completes, so it sets how many polls after this command answer busy
    // before ready.
    m_busyLeft = m_pls.faults().busyPolls;
}

void PlsCommandMode::readyWait(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    // A query starts the wait over wherever it stands, so a PC that lost an answer can
    // always ask again.
    if (byte == LimitSwitch::readyQuery) {
        answers.push_back(Board::acknowledge);
        m_wait = Wait::Poll;
        return;
    }
    switch (m_wait) {
        case Wait::Query:
            // Any byte but a query is dropped without an answer while waiting for one.
            return;
        case Wait::Poll:
            if (stillBusy()) {
                answers.push_back(LimitSwitch::busy);
                m_wait = Wait::Query;
            } else {
                answers.push_back(LimitSwitch::ready);
                m_wait = Wait::Close;
            }
            return;
        case Wait::Close:
            answers.push_back(Board::acknowledge);
            m_wait = Wait::Query;
            return;
    }
}

bool PlsCommandMode::stillBusy() {
    // A busyForever fault answers busy on every poll, whatever the count.
    if (m_pls.faults().busyForever) return true;
    if (m_busyLeft == 0) return false;
    --m_busyLeft;
    return true;
}

}  // namespace varnox::sim
