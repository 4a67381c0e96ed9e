#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "LimitSwitch.h"
#include "ModeHandler.h"

namespace varnox::sim {

// The modes that change the limit switch: the PC sends the command's bytes (two for a
// 16-bit value, six for a channel command or a configuration block), each answered 0x55;
// the command takes effect with its last byte. Then the ready wait: 0x38 is answered 0x55,
// the poll that follows 0x55 while busy or 0x00 once ready, and after 0x00 one more byte
// closes the wait (answered 0x55). After the command the board takes only ready queries and
// attention; other bytes are ignored.
class PlsCommandMode final : public ModeHandler {
public:
    using Apply = std::function<void(std::span<const std::uint8_t>)>;

    // `length` is at most LimitSwitch::commandSize.
    PlsCommandMode(const LimitSwitch& pls, std::size_t length, Apply apply)
        : m_pls(pls), m_length(length), m_apply(std::move(apply)) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) override;
    // Inside the command 0xFF is data (a setpoint's low byte, say); once it is in, attention.
    bool atCommandBoundary() const override { return m_received == m_length; }

private:
    enum class Wait { Query, Poll, Close };

    void readyWait(std::uint8_t byte, std::vector<std::uint8_t>& answers);
    bool stillBusy();

    const LimitSwitch& m_pls;
    std::size_t m_length;
    Apply m_apply;
    std::array<std::uint8_t, LimitSwitch::commandSize> m_bytes{};
    std::size_t m_received = 0;
    Wait m_wait = Wait::Query;
    std::uint32_t m_busyLeft = 0;
};

}  // namespace varnox::sim
