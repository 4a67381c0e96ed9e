#pragma once

#include "LimitSwitch.h"
#include "ModeHandler.h"

namespace varnox::sim {

// Mode 9: the PC sends a channel (answered 0x55), then polls three times, answered by the
// state of the channel's next switching point and its position, low byte then high byte.
// Another channel may follow in the same mode.
class PlsRecallMode final : public ModeHandler {
public:
    explicit PlsRecallMode(LimitSwitch& pls) : m_pls(pls) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) override;
    // No channel is 0xFF and polls carry no data, so 0xFF is always attention.
    bool atCommandBoundary() const override { return true; }

private:
    enum class Step { Channel, State, Low, High };

    LimitSwitch& m_pls;
    Step m_step = Step::Channel;
    LimitSwitch::Edge m_edge;
};

}  // namespace varnox::sim
