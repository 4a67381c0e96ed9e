#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "BoardAddress.h"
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

// A memory access about to go on the wire: on the wire a word or double word is several byte
// accesses, so a traffic view learns the cell as the program named it from this notice.
struct CellAccess {
    enum class Way { Read, Write };
    Way way = Way::Read;
    // The board address as the caller wrote it (F18, W628); valid during the call only.
    std::string_view text;
    BoardAddress address;
};

// Optional observer of every byte the link sends and receives and of what it noticed (the
// command-line trace, the traffic monitor).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void traced(Duration at, TraceDirection direction, std::uint8_t byte) = 0;
    virtual void noted(Duration /*at*/, LinkEvent /*event*/) {}
    virtual void accessing(Duration /*at*/, const CellAccess& /*access*/) {}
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
    void accessing(Duration at, const CellAccess& access) override {
        for (TraceSink* sink : m_sinks) sink->accessing(at, access);
    }

private:
    std::vector<TraceSink*> m_sinks;
};

}  // namespace varnox::link
