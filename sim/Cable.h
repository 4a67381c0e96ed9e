#pragma once

namespace varnox::sim {

// Which of the board's two serial ports the PC's cable is plugged into. The board wires an
// identification byte to each port, so the PC can tell which one it is talking to.
enum class Cable { Prog, Cal };

}  // namespace varnox::sim
