#pragma once

namespace varnox::link {

// "Let pending events run": processes queued input, repaints and timer events, then returns.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void letEventsRun() = 0;
};

class NoEventPump final : public EventPump {
public:
    void letEventsRun() override {}
};

}  // namespace varnox::link
