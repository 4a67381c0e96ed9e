#pragma once

#include <cstdint>

namespace varnox::link {

// What the board's firmware and the PC agree on before a program dump: the firmware takes
// program mode (mode byte 3 after attention) only while byte 8181 holds the load request.
// Shared with the simulated board, which must expect the same value.
constexpr std::uint16_t loadRequestByte = 8181;
constexpr std::uint8_t loadRequestValue = 0xA5;
constexpr std::uint8_t programModeByte = 3;

}  // namespace varnox::link
