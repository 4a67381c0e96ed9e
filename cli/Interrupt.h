#pragma once

namespace varnox::cli {

// SIGINT and SIGTERM (Ctrl-C) ask a running command to stop at its next safe point, so
// that the board is released properly instead of being left in the middle of a mode.
void installInterruptHandler();

// Whether a stop was asked for since the handler was installed.
bool interrupted();

// Waits up to `intervalMs`; true when a stop was asked for before (or during) the wait.
bool interruptedWithin(int intervalMs);

}  // namespace varnox::cli
