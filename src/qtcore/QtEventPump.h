/*
 * Runs the Qt application's pending events whenever the link asks it to.
 */
#pragma once

#include <QCoreApplication>

#include "link/EventPump.h"

namespace varnox::qtcore {

class QtEventPump final : public link::EventPump {
public:
    // Handles only the events already waiting, then returns without waiting for more.
    void letEventsRun() override { QCoreApplication::processEvents(); }
};

}  // namespace varnox::qtcore
