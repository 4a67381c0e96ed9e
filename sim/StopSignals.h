#pragma once

#include <csignal>

namespace varnox::sim {

// SIGTERM, SIGINT and SIGHUP ask the board to shut down cleanly. They stay blocked except
// while the server waits in ppoll() with waitMask(), so one arriving between checks is never
// lost and never cuts a byte exchange in half. One instance per process.
class StopSignals {
public:
    StopSignals();

    const sigset_t& waitMask() const { return m_waitMask; }
    bool stopRequested() const { return s_stop != 0; }

private:
    static void note(int);

    static volatile std::sig_atomic_t s_stop;
    sigset_t m_waitMask;
};

}  // namespace varnox::sim
