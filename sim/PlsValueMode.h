#pragma once

#include <optional>

#include "LimitSwitch.h"
#include "ModeHandler.h"

namespace varnox::sim {

// Modes 24, 40, 72 and 88: the PC polls twice and the board answers one 16-bit value, low
// byte first, over and over. The value is taken at the first poll, so the two halves always
// belong together.
class PlsValueMode final : public ModeHandler {
public:
    PlsValueMode(const LimitSwitch& pls, LimitSwitch::Value value) : m_pls(pls), m_value(value) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) override;
    // The PC sends only polls here, so 0xFF is always attention.
    bool atCommandBoundary() const override { return true; }

private:
    const LimitSwitch& m_pls;
    LimitSwitch::Value m_value;
    std::optional<std::uint8_t> m_high;
};

}  // namespace varnox::sim
