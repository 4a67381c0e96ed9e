#pragma once

namespace varnox::sim {

class BoardControl;
class ComPortLink;
class PtyBoardServer;

// `unplug` and `replug` for the board served on a pseudo-terminal: the device goes away as a
// USB adapter pulled out, and comes back as a new pseudo-terminal. `link`, when given, is the
// port table's link to the terminal: it dangles while the board is unplugged and is
// re-pointed at the new terminal in one step. Neither is owned.
void addPlugCommands(BoardControl& control, PtyBoardServer& server, ComPortLink* link);

}  // namespace varnox::sim
