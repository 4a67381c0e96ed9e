#pragma once

#include <cstddef>

#include "LimitSwitch.h"
#include "ModeHandler.h"

namespace varnox::sim {

// Mode 12: each poll from the PC is answered with the next of the 19 configuration bytes;
// after the last the board starts again at the first.
class PlsUploadMode final : public ModeHandler {
public:
    explicit PlsUploadMode(const LimitSwitch& pls) : m_pls(pls) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& answers) override;
    bool atCommandBoundary() const override { return true; }

private:
    const LimitSwitch& m_pls;
    std::size_t m_next = 0;
};

}  // namespace varnox::sim
