/*
 * Receives program records byte by byte through a four-step state machine, writes the data into
 * board memory, and answers each record with the low byte of its running sum. enter decides
 * whether the mode may start, receive moves through the steps, and endRecord answers and returns
 * to waiting for the next length. Board faults can refuse entry, refuse the exit, or spoil one
 * record's answer.
 */
#include "ProgramMode.h"

#include "Board.h"
#include "link/ProgramLoadRequest.h"

namespace varnox::sim {

std::unique_ptr<ModeHandler> ProgramMode::enter(Board& board) {
    const bool requested =
        board.memory().byte(varnox::link::loadRequestByte) == varnox::link::loadRequestValue;
    if (!requested || board.faults().refuseProgramMode) return nullptr;
    return std::make_unique<ProgramMode>(board);
}

// While the exit is refused the board hears the attention byte here, between records.
bool ProgramMode::atCommandBoundary() const {
    return m_step == Step::Length && !m_board.faults().refuseProgramExit;
}

void ProgramMode::receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) {
    switch (m_step) {
        case Step::Length:
            if (byte == Board::attentionByte) {
                answers.push_back(exitRefused);
                return;
            }
            m_length = byte;
            m_sum = byte;
            m_step = Step::High;
            return;
        case Step::High:
            m_address = static_cast<std::uint16_t>(byte << 8);
            m_sum += byte;
            m_step = Step::Low;
            return;
        case Step::Low:
            m_address = static_cast<std::uint16_t>(m_address | byte);
            m_sum += byte;
            m_stored = 0;
            m_step = Step::Data;
            // A zero-length record has no data bytes, so it is answered right after its address;
            // its sum is just the length and the two address bytes.
            if (m_length == 0) endRecord(answers);
            return;
        case Step::Data:
            // m_stored counts the data bytes so far, so a length-3 record at 0x1000 writes 0x1000,
            // 0x1001 and 0x1002.
            m_board.writeByte(static_cast<std::uint16_t>(m_address + m_stored), byte);
            m_sum += byte;
            if (++m_stored == m_length) endRecord(answers);
            return;
    }
}

void ProgramMode::endRecord(std::vector<std::uint8_t>& answers) {
    ++m_records;
    // m_records counts from 1 here, so wrongSumOnRecord picks one record by position, and that
    // record's answer is off by one.
    const bool wrong = m_board.faults().wrongSumOnRecord == m_records;
    // The cast keeps the sum modulo 256: bytes 2, 0x10 and 0xF0 sum to 0x102 and are answered
    // 0x02.
    answers.push_back(static_cast<std::uint8_t>(m_sum + (wrong ? 1 : 0)));
    m_step = Step::Length;
}

}  // namespace varnox::sim
