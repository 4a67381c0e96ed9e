// Going OFFLINE when the board is lost, saying why, and watching for it until it answers
// again: the decisions on the fake clock, over the in-process board.
#include "core/Connection.h"
#include "core/ReconnectWatch.h"

#include "../support/LinkFixture.h"

namespace varnox::testing {
namespace {

using Failure = link::ByteExchange::Failure;
using Look = core::ReconnectWatch::Look;

TEST(LinkLoss, SaysWhichFailureAndWhichDevice) {
    struct Case {
        core::LinkLoss loss;
        bool watching;
        std::string shown;
    };
    const Case cases[] = {
        {{Failure::DeviceGone, "/dev/ttyUSB0"},
         true,
         "OFFLINE - adapter /dev/ttyUSB0 unplugged; reconnecting"},
        {{Failure::DeviceGone, ""}, false, "OFFLINE - the adapter was unplugged"},
        {{Failure::NoAnswer, "COM1"},
         true,
         "OFFLINE - the board stopped answering: cable pulled or board switched off; "
         "reconnecting"},
        {{Failure::ModeRefused, "COM1"},
         false,
         "OFFLINE - the board would not take a command mode"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::offlineText(c.loss, c.watching), c.shown);
    EXPECT_EQ(core::offlineText(std::nullopt, true), "OFFLINE");
}

// ---- the watch itself ------------------------------------------------------------------------

class Watch : public LinkFixture {
protected:
    core::ReconnectWatch watch{clock};

    // The link was ONLINE and is closed, as after a loss.
    void SetUp() override {
        goOnline();
        rs.CloseRSComm();
        port.clearWire();
    }

    // Looks on every tick of a 1 s timer for `seconds`; the times of the looks that did more
    // than wait, from now.
    std::vector<std::pair<link::Duration, Look>> tickFor(int seconds) {
        const link::Duration start = clock.now();
        std::vector<std::pair<link::Duration, Look>> looks;
        for (int tick = 0; tick <= seconds; ++tick) {
            clock.advanceTo(start + std::chrono::seconds(tick));
            const Look look = watch.look(rs, port);
            if (look != Look::NotDue) looks.emplace_back(std::chrono::seconds(tick), look);
        }
        return looks;
    }
};

TEST_F(Watch, AnAbsentDeviceIsOnlyLookedForOnceASecondAndNeverOpened) {
    port.unplug();
    watch.start();

    const auto looks = tickFor(3);

    EXPECT_EQ(looks, (std::vector<std::pair<link::Duration, Look>>{{0s, Look::DeviceAbsent},
                                                                   {1s, Look::DeviceAbsent},
                                                                   {2s, Look::DeviceAbsent},
                                                                   {3s, Look::DeviceAbsent}}));
    EXPECT_TRUE(port.wire().empty());
    // A timer ticking faster than the watch looks changes nothing.
    clock.advanceBy(500ms);
    EXPECT_EQ(watch.look(rs, port), Look::NotDue);

    port.plugIn();
    clock.advanceBy(500ms);
    EXPECT_EQ(watch.look(rs, port), Look::Answered);
    EXPECT_FALSE(watch.watching());
    EXPECT_EQ(sent(), (std::vector<std::uint8_t>{0xFF}));
}

// A switched-off board costs a short stall per probe, so unanswered probes come further
// apart: 1 s, 2 s, then every 4 s.
TEST_F(Watch, UnansweredProbesBackOffUpToFourSeconds) {
    board.powerOff();
    watch.start();

    const auto looks = tickFor(15);

    const std::vector<std::pair<link::Duration, Look>> expected{
        {0s, Look::NoAnswer}, {1s, Look::NoAnswer},  {3s, Look::NoAnswer},
        {7s, Look::NoAnswer}, {11s, Look::NoAnswer}, {15s, Look::NoAnswer}};
    EXPECT_EQ(looks, expected);
    EXPECT_EQ(watch.unansweredProbes(), 6);
    EXPECT_EQ(sent(), std::vector<std::uint8_t>(6, 0xFF));

    board.powerOn();
    clock.advanceBy(4s);
    EXPECT_EQ(watch.look(rs, port), Look::Answered);
}

TEST_F(Watch, ADeviceThatWentAwayAgainStartsTheBackOffAfresh) {
    board.powerOff();
    watch.start();
    tickFor(3);
    ASSERT_EQ(watch.unansweredProbes(), 3);
    port.unplug();
    clock.advanceBy(4s);
    EXPECT_EQ(watch.look(rs, port), Look::DeviceAbsent);
    port.plugIn();

    const auto looks = tickFor(1);

    EXPECT_EQ(looks, (std::vector<std::pair<link::Duration, Look>>{{1s, Look::NoAnswer}}));
    EXPECT_EQ(watch.unansweredProbes(), 1);
}

TEST_F(Watch, AStoppedWatchNeverLooks) {
    watch.start();
    watch.stop();
    clock.advanceBy(10s);
    EXPECT_EQ(watch.look(rs, port), Look::NotDue);
    EXPECT_TRUE(port.wire().empty());
}

// ---- the connection's part: which loss, when to watch, going ONLINE ----------------------------

class RecordingModes final : public core::ConnectionObserver {
public:
    std::vector<bool> modes;
    void linkClosing() override {}
    void modeApplied(bool online) override { modes.push_back(online); }
    void windowsHeld(bool) override {}
    void pollHeld(bool) override {}
};

class Reconnecting : public LinkFixture {
protected:
    RecordingModes observer;
    core::Connection connection{rs, port, prompter};

    void SetUp() override {
        connection.setObserver(&observer);
        connection.goOnline();
        ASSERT_TRUE(connection.online());
    }

    // A window's read fails and its next cycle notices the failed link.
    void readAndNotice() {
        EXPECT_FALSE(rs.readCell("B34").value);
        EXPECT_TRUE(connection.offlineIfLinkFailed());
    }

    // Ticks of a 1 s timer until the connection goes ONLINE; how many it took (0 for none
    // within `most`).
    int ticksToOnline(int most) {
        for (int tick = 1; tick <= most; ++tick) {
            clock.advanceBy(1s);
            if (connection.lookForBoard()) return tick;
        }
        return 0;
    }
};

TEST_F(Reconnecting, AnUnpluggedAdapterGoesOfflineWithoutABoxAndComesBackOnItsOwn) {
    port.unplug();
    readAndNotice();

    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(connection.online());
    ASSERT_TRUE(connection.linkLoss());
    EXPECT_EQ(connection.linkLoss()->text(), "adapter COM1 unplugged");
    EXPECT_TRUE(connection.watching());
    EXPECT_EQ(ticksToOnline(3), 0);

    port.plugIn();
    EXPECT_EQ(ticksToOnline(3), 1);
    EXPECT_TRUE(connection.online());
    EXPECT_FALSE(connection.linkLoss());
    EXPECT_FALSE(connection.watching());
    EXPECT_EQ(observer.modes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(rs.readCell("B34").value);
}

TEST_F(Reconnecting, WithTheOptionOffTheBoxAsksAndNothingIsWatched) {
    connection.setReconnectAutomatically(false);
    port.unplug();
    prompter.answer(link::Answer::Cancel);
    readAndNotice();

    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{noReplyBox()});
    ASSERT_TRUE(connection.linkLoss());
    EXPECT_EQ(connection.linkLoss()->failure, Failure::DeviceGone);
    EXPECT_FALSE(connection.watching());
    port.plugIn();
    EXPECT_EQ(ticksToOnline(5), 0);

    // Turned on again, the watch takes up the loss still shown.
    connection.setReconnectAutomatically(true);
    EXPECT_EQ(ticksToOnline(1), 1);
}

TEST_F(Reconnecting, ABoardThatStopsAnsweringIsWatchedForAfterTheUserGivesUp) {
    board.powerOff();
    prompter.answer(link::Answer::Cancel);
    readAndNotice();

    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{noReplyBox()});
    ASSERT_TRUE(connection.linkLoss());
    EXPECT_EQ(connection.linkLoss()->failure, Failure::NoAnswer);
    EXPECT_TRUE(connection.watching());
    EXPECT_EQ(ticksToOnline(4), 0);
    EXPECT_FALSE(port.isOpen());

    board.powerOn();
    EXPECT_NE(ticksToOnline(4), 0);
    EXPECT_TRUE(connection.online());
    EXPECT_EQ(prompter.shown().size(), 1u);
}

// Choosing OFFLINE ends the watch for good, though the link still counts as failed and the
// windows keep noticing it.
TEST_F(Reconnecting, ChoosingOfflineStopsTheWatchAndForgetsTheLoss) {
    port.unplug();
    readAndNotice();
    connection.chooseOffline();
    EXPECT_FALSE(connection.watching());
    EXPECT_FALSE(connection.linkLoss());

    EXPECT_TRUE(connection.offlineIfLinkFailed());
    EXPECT_FALSE(connection.watching());
    port.plugIn();
    EXPECT_EQ(ticksToOnline(3), 0);
    EXPECT_FALSE(connection.online());
}

TEST_F(Reconnecting, NothingIsWatchedAfterTheUserGoesOfflineOrWhenGoingOnlineFails) {
    connection.chooseOffline();
    EXPECT_FALSE(connection.linkLoss());
    EXPECT_FALSE(connection.watching());

    // The board never answered: there was no connection to lose.
    board.powerOff();
    prompter.answer(link::Answer::Cancel);
    connection.goOnline();
    EXPECT_FALSE(connection.online());
    EXPECT_FALSE(connection.linkLoss());
    EXPECT_FALSE(connection.watching());
}

TEST_F(Reconnecting, NoLookWhileALongOperationHoldsTheBoard) {
    port.unplug();
    readAndNotice();
    port.plugIn();
    {
        const core::Connection::Hold hold = connection.hold(core::HoldOff::Windows);
        port.clearWire();
        EXPECT_EQ(ticksToOnline(3), 0);
        EXPECT_TRUE(port.wire().empty());
    }
    EXPECT_EQ(ticksToOnline(1), 1);
}

}  // namespace
}  // namespace varnox::testing
