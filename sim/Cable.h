#pragma once

#include <optional>
#include <string_view>

namespace varnox::sim {

// Which of the board's two serial ports the PC's cable is plugged into. The board wires an
// identification byte to each port, so the PC can tell which one it is talking to.
enum class Cable { Prog, Cal };

// "prog" or "cal"; nothing for anything else.
inline std::optional<Cable> parseCable(std::string_view port) {
    if (port == "prog") return Cable::Prog;
    if (port == "cal") return Cable::Cal;
    return std::nullopt;
}

}  // namespace varnox::sim
