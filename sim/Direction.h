#pragma once

namespace varnox::sim {

// Which way a byte crosses the line between the PC and the board.
enum class Direction { ToBoard, FromBoard };

}  // namespace varnox::sim
