/*
 * Drives the board into and out of program mode over the link and sends records in that mode.
 * requestLoad writes the load request to board memory, enter then claims the mode, sendRecord is
 * called once per record and leave releases the board.
 */
#include "ProgramMode.h"

#include <chrono>
#include <string>
#include <vector>

#include "BoardIdentity.h"
#include "ProgramLoadRequest.h"

namespace varnox::link {
namespace {

using namespace std::chrono_literals;

constexpr Duration loadRequestPause = 100ms;
constexpr Duration recordSumTimeout = 1s;

}  // namespace

void ProgramMode::requestLoad() {
    if (!m_link.CommError) {
        // The cell is named "B8181" and gets "165": std::to_string promotes the byte 0xA5 to int.
        m_memory.write("B" + std::to_string(loadRequestByte), std::to_string(loadRequestValue));
    }
    if (!m_link.CommError) m_memory.write(BoardIdentity::faultCodeCell, "0");
    if (!m_link.CommError) m_link.clock().wait(loadRequestPause);
    if (!m_link.CommError) m_link.exchange(ByteExchange::AttentionByte, true);
    // This runs even after a failure, because the attention exchange may or may not have changed
    // the board's mode.
    m_link.forgetMode();
}

// A board that refuses (no load request seen) is released with attention and gets no record.
ProgramMode::Entry ProgramMode::enter() {
    const int attention = m_link.exchange(ByteExchange::AttentionByte, true);
    // After attention the link can no longer assume the mode it last set, so the mode byte that
    // follows is sent to a board in an unknown state.
    m_link.forgetMode();
    const int mode = m_link.exchange(programModeByte, true);
    if (m_link.CommError) return Entry::LinkFailed;
    if (attention == ByteExchange::BoardAcknowledge && mode == ByteExchange::BoardAcknowledge) {
        return Entry::Entered;
    }
    m_link.exchange(ByteExchange::AttentionByte, true);
    return Entry::Refused;
}

bool ProgramMode::sendRecord(std::uint16_t address, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> record{static_cast<std::uint8_t>(data.size()),
                                     static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address & 0xFF)};
    record.insert(record.end(), data.begin(), data.end());
    unsigned sum = 0;
    // The sum covers the header bytes as well as the data. For example, address 0x2000 with data
    // 01 02 sends 02 20 00 01 02, and the board must answer 0x25.
    for (const std::uint8_t byte : record) sum += byte;
    m_link.send(record);
    const auto answer = m_link.awaitByte(recordSumTimeout);
    return answer && *answer == (sum & 0xFF);
}

bool ProgramMode::leave() {
    return m_link.exchange(ByteExchange::AttentionByte, true) == ByteExchange::BoardAcknowledge;
}

}  // namespace varnox::link
