#pragma once

#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "link/Clock.h"

namespace varnox::qtcore {

// The steady clock, whose fixed pauses (the board restarting after a program dump) let
// repaints and timers run instead of freezing the windows. User input waits: the pause is
// part of a board operation, which nothing may interrupt.
class QtClock final : public link::Clock {
public:
    link::Duration now() const override { return m_steady.now(); }
    void wait(link::Duration interval) override {
        QEventLoop pause;
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(interval), &pause,
                           &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }

private:
    link::SteadyClock m_steady;
};

}  // namespace varnox::qtcore
