#pragma once

#include <gtest/gtest.h>

#include "ScriptedPrompter.h"
#include "TempFolder.h"
#include "link/EventPump.h"
#include "link/RSComm.h"
#include "sim/Board.h"
#include "sim/InProcessBoardPort.h"

namespace varnox::testing {

using namespace std::chrono_literals;

// Counts each "let pending events run".
class CountingEventPump final : public link::EventPump {
public:
    int runs = 0;
    void letEventsRun() override { ++runs; }
};

// The link over an in-process board on a fake clock, in a fresh program folder.
class LinkFixture : public ::testing::Test {
protected:
    TempFolder folder;
    link::ManualClock clock;
    sim::Board board;
    sim::InProcessBoardPort port{board, clock};
    ScriptedPrompter prompter{&clock};
    CountingEventPump events;
    // The settings file where a portable program folder keeps it.
    link::RSComm rs{folder.path() / "Support" / "RSPort.cfg", prompter, clock};

    void TearDown() override {
        EXPECT_TRUE(prompter.unexpected().empty()) << "boxes nobody expected:\n"
                                                   << prompter.unexpectedText();
        EXPECT_TRUE(prompter.scriptDone()) << "a scripted answer was never asked for";
    }

    void goOnline() {
        rs.OpenRSComm(port, link::CommSettings{});
        ASSERT_TRUE(rs.OnlineMode) << "the link did not come online";
        port.clearWire();
    }

    std::vector<std::uint8_t> sent() const { return port.sentBytes(); }

    // Times, relative to `origin`, at which each byte of `value` was sent.
    std::vector<link::Duration> timesSent(std::uint8_t value, link::Duration origin) const {
        std::vector<link::Duration> times;
        for (const auto& event : port.wire()) {
            if (event.direction == sim::Direction::ToBoard && event.byte == value) {
                times.push_back(event.at - origin);
            }
        }
        return times;
    }
};

inline link::Message noReplyBox() {
    return {
        "Cannot Communicate with Target Board.\rVerify RS-232 Cable is Connected Between\r"
        "COMM Port and PROG Port.",
        "WARNING - Communication Error!", link::Icon::Critical, link::Buttons::RetryCancel};
}

inline link::Message modeBox() {
    return {"Cannot Set PLC Mode Within Target Board.", "WARNING - Communication Error!",
            link::Icon::Critical, link::Buttons::RetryCancel};
}

inline link::Message entryAlert(const std::string& message) {
    return {"Error:\r" + message, "ENTRY ALERT", link::Icon::Critical, link::Buttons::Ok};
}

}  // namespace varnox::testing
