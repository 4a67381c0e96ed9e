#pragma once

#include <chrono>
#include <thread>

namespace varnox::link {

// Elapsed time since an arbitrary origin. Time-outs are intervals on this clock, never
// times of day, so they survive midnight and clock changes.
using Duration = std::chrono::nanoseconds;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Duration now() const = 0;
    // A fixed pause the board needs (after a load request, after a program dump); not for
    // waiting on the board's answers, which block on the port.
    virtual void wait(Duration interval) = 0;
};

class SteadyClock final : public Clock {
public:
    Duration now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
    void wait(Duration interval) override { std::this_thread::sleep_for(interval); }
};

// A clock that moves only when told to; the in-process board advances it to a deadline
// instead of waiting, so a five-second time-out sequence runs in microseconds.
class ManualClock final : public Clock {
public:
    Duration now() const override { return m_now; }
    void wait(Duration interval) override { advanceBy(interval); }
    void advanceTo(Duration when) {
        if (when > m_now) m_now = when;
    }
    void advanceBy(Duration by) { m_now += by; }

private:
    Duration m_now{std::chrono::hours(1)};
};

}  // namespace varnox::link
