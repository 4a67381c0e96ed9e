#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Clock.h"

namespace varnox::link {

enum class TraceDirection { Sent, Received };

// What the link noticed besides the bytes themselves: the faults a traffic view shows
// between the bytes, and what the health counters count.
enum class LinkEvent {
    PortOpened,
    PortClosed,
    // A reply did not come in time.
    ReplyTimedOut,
    // The attention byte that pulls the board back after a time-out.
    Resynchronised,
    // The board answered a byte with a different one.
    WrongEcho,
    // An operation tried again (a write after a wrong echo, a mode select not acknowledged).
    Retried,
    // The no-reply box was answered.
    AlertRetried,
    AlertCancelled,
    // The port reported its device gone or broken.
    DeviceFailed,
};

// Optional observer of every byte the link sends and receives and of what it noticed (the
// command-line trace, the traffic monitor).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void traced(Duration at, TraceDirection direction, std::uint8_t byte) = 0;
    virtual void noted(Duration /*at*/, LinkEvent /*event*/) {}
};

// Several observers on one link; they come and go as windows open and close.
class TraceFanOut final : public TraceSink {
public:
    void add(TraceSink* sink) {
        if (sink != nullptr && std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end())
            m_sinks.push_back(sink);
    }
    void remove(TraceSink* sink) { std::erase(m_sinks, sink); }
    bool empty() const { return m_sinks.empty(); }

    void traced(Duration at, TraceDirection direction, std::uint8_t byte) override {
        for (TraceSink* sink : m_sinks) sink->traced(at, direction, byte);
    }
    void noted(Duration at, LinkEvent event) override {
        for (TraceSink* sink : m_sinks) sink->noted(at, event);
    }

private:
    std::vector<TraceSink*> m_sinks;
};

}  // namespace varnox::link
