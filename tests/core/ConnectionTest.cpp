// The connection owner: the program's mode, the cable check, a failed link, and the holds
// that keep the windows' loops and the background poll off the board.
#include "core/Connection.h"

#include "../support/LinkFixture.h"

namespace varnox::testing {
namespace {

using Events = std::vector<std::string>;

// What the main window would be told, in order.
class RecordingObserver final : public core::ConnectionObserver {
public:
    Events events;
    std::function<void()> onClosing;

    void linkClosing() override {
        events.push_back("closing");
        if (onClosing) onClosing();
    }
    void modeApplied(bool online) override { events.push_back(online ? "ONLINE" : "OFFLINE"); }
    void windowsHeld(bool held) override {
        events.push_back(held ? "hold windows" : "free windows");
    }
    void pollHeld(bool held) override { events.push_back(held ? "hold poll" : "free poll"); }
};

class Connection : public LinkFixture {
protected:
    RecordingObserver observer;
    core::Connection connection{rs, port, prompter};

    void SetUp() override { connection.setObserver(&observer); }

    // The board stops answering and the user gives up at the no-reply box.
    void failTheLink() {
        board.faults().silentAfter = board.bytesReceived();
        prompter.answer(link::Answer::Cancel);
        EXPECT_FALSE(rs.readCell("B34").value);
        ASSERT_TRUE(connection.linkFailed());
    }
};

TEST_F(Connection, GoingOnlineOpensAndProbesAndGoingOfflineReleasesTheBoardAfterTheWindows) {
    connection.goOnline();
    EXPECT_TRUE(connection.online());
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(sent(), (std::vector<std::uint8_t>{0xFF}));

    port.clearWire();
    // A window lowers its raised flag while the link is still open.
    observer.onClosing = [&] { EXPECT_TRUE(port.isOpen()); };
    connection.goOffline();
    EXPECT_FALSE(connection.online());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(sent(), (std::vector<std::uint8_t>{0xFF}));
    EXPECT_EQ(observer.events, (Events{"ONLINE", "closing", "OFFLINE"}));

    connection.toggleMode();
    EXPECT_TRUE(connection.online());
}

TEST_F(Connection, ABoardThatNeverAnswersLeavesTheProgramOfflineWithTheFailureKnown) {
    board.faults().silentAfter = 0;
    prompter.answer(link::Answer::Cancel);
    connection.goOnline();
    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{noReplyBox()});
    EXPECT_FALSE(connection.online());
    EXPECT_TRUE(connection.linkFailed());
    // The status bar shows what the link reached, not what was asked for.
    EXPECT_EQ(observer.events, (Events{"OFFLINE"}));
}

TEST_F(Connection, AFailedLinkTakesTheProgramOfflineOnceItIsNoticed) {
    connection.goOnline();
    EXPECT_FALSE(connection.offlineIfLinkFailed());
    EXPECT_TRUE(connection.online());

    failTheLink();
    EXPECT_TRUE(connection.online()) << "failed, not yet OFFLINE";
    observer.events.clear();
    EXPECT_TRUE(connection.offlineIfLinkFailed());
    EXPECT_FALSE(connection.online());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(observer.events, (Events{"closing", "OFFLINE"}));

    // Going online again starts from a fresh link.
    board.faults().silentAfter.reset();
    connection.goOnlineAfresh();
    EXPECT_TRUE(connection.online());
    EXPECT_FALSE(connection.linkFailed());
}

// The target board window's Go Online forgets the failure even when the port stays closed
// (the settings box was cancelled): the status bar then says OFFLINE, not comm fault.
TEST_F(Connection, GoingOnlineAfreshForgetsAnEarlierFailureEvenWhenThePortStaysClosed) {
    connection.goOnline();
    failTheLink();
    connection.goOffline();
    for (const bool afresh : {false, true}) {
        SCOPED_TRACE(afresh ? "afresh" : "from the menu");
        writeFile(folder.path() / "Support" / "RSPort.cfg", "x\r\n");
        prompter.answer(link::Answer::Cancel);
        if (afresh) {
            connection.goOnlineAfresh();
        } else {
            connection.goOnline();
        }
        EXPECT_FALSE(connection.online());
        EXPECT_EQ(connection.linkFailed(), !afresh);
    }
}

TEST_F(Connection, CableCheckAsksUntilTheUserGivesUpAndThenGoesOffline) {
    connection.goOnline();
    EXPECT_TRUE(connection.cableOnPort(core::CablePort::Prog));
    EXPECT_TRUE(prompter.shown().empty());

    board.setCable(sim::Cable::Cal);
    prompter.answer(link::Answer::Retry);
    EXPECT_FALSE(connection.cableOnPort(core::CablePort::Prog));
    EXPECT_TRUE(connection.online()) << "Retry: the caller checks again";

    prompter.answer(link::Answer::Cancel);
    EXPECT_FALSE(connection.cableOnPort(core::CablePort::Prog));
    EXPECT_FALSE(connection.online());
    EXPECT_EQ(prompter.messages(),
              (std::vector<link::Message>(2, core::connectCableMessage(core::CablePort::Prog))));
}

TEST_F(Connection, HoldsNestAndFreeEachKindWhenItsLastHoldEnds) {
    {
        const auto transfer = connection.hold(core::HoldOff::Windows);
        EXPECT_TRUE(connection.windowsHeld());
        EXPECT_FALSE(connection.pollHeld());
        {
            auto shutdown = connection.hold(core::HoldOff::All);
            const auto moved = std::move(shutdown);
            EXPECT_TRUE(connection.pollHeld());
        }
        EXPECT_FALSE(connection.pollHeld());
        EXPECT_TRUE(connection.windowsHeld()) << "the transfer still holds the windows";
    }
    EXPECT_FALSE(connection.windowsHeld());
    EXPECT_EQ(observer.events, (Events{"hold windows", "hold poll", "free poll", "free windows"}));
}

}  // namespace
}  // namespace varnox::testing
