// The byte exchange, mode select, opening and closing of the link.
#include "../support/LinkFixture.h"

namespace varnox::testing {
namespace {

using link::Answer;

TEST_F(LinkFixture, OpeningProbesTheBoardWithTheAttentionByte) {
    rs.OpenRSComm(port, link::CommSettings{});

    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_FALSE(rs.CommError);
    EXPECT_TRUE(port.isOpen());
    // Opening sends a single attention byte. The simulated board answers it, so the link comes
    // online with no error.
    EXPECT_EQ(sent(), (std::vector<std::uint8_t>{0xFF}));
}

TEST_F(LinkFixture, SilentBoardIsResynchronisedTwiceThenTheUserIsAsked) {
    goOnline();
    board.faults().silent = true;
    const link::Duration start = clock.now();
    prompter.answer(Answer::Cancel);

    // A failed read returns "0", the same text as a cell that holds zero, so callers must check
    // CommError to tell the two apart.
    EXPECT_EQ(rs.RSRead("B34"), "0");

    // The mode select's attention byte, then two resynchronisation bytes 1 s and 3 s later.
    EXPECT_EQ(timesSent(0xFF, start), (std::vector<link::Duration>{0s, 1s, 3s}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].message, noReplyBox());
    EXPECT_EQ(prompter.shown()[0].at - start, 5s);
    EXPECT_TRUE(rs.CommError);
    EXPECT_TRUE(rs.CommErrorAlert);
    // The read request itself never goes out, because the mode select fails first.
    EXPECT_EQ(sent(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));

    // Every later operation fails at once without touching the port.
    port.clearWire();
    board.faults().silent = false;
    // The board answers again, but the failed flag alone now refuses both calls, with no bytes and
    // no second box.
    EXPECT_EQ(rs.RSRead("B34"), "0");
    EXPECT_EQ(rs.RSWrite("B34", "1"), link::RSComm::WriteResult::Failed);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(prompter.shown().size(), 1u);
}

TEST_F(LinkFixture, RetryResumesTheWaitAndTheBoardsAnswerCompletesTheRead) {
    board.memory().setCell("B34", 77);
    goOnline();
    board.faults().silent = true;
    const link::Duration start = clock.now();
    // The responder runs while the box is open, so the state it changes is what the retried wait
    // sees.
    prompter.respond([this](const link::Message&) {
        board.faults().silent = false;  // the cable is plugged back in
        clock.advanceBy(10s);           // and the box stays open a while
        return Answer::Retry;
    });

    EXPECT_EQ(rs.RSRead("B34"), "77");

    // The box rose at 5 s and stayed open past the next time-out, so the next
    // resynchronisation goes out as soon as the user chooses Retry.
    EXPECT_EQ(timesSent(0xFF, start), (std::vector<link::Duration>{0s, 1s, 3s, 15s}));
    EXPECT_FALSE(rs.CommError);
    EXPECT_FALSE(rs.CommErrorAlert);
    EXPECT_TRUE(rs.OnlineMode);
}

TEST_F(LinkFixture, SlowAnswerAfterTheFirstTimeOutStandsAsTheReply) {
    goOnline();
    // A 1.5 s delay exceeds the 1 s first time-out but arrives before the next 2 s wait ends.
    board.faults().replyDelay = 1500ms;
    const link::Duration start = clock.now();

    rs.RSRead("B34");

    // 0xFF went unanswered for 1 s, so it was sent again; the late 0x55 then arrived and the
    // select went on without a box.
    ASSERT_GE(timesSent(0xFF, start).size(), 2u);
    EXPECT_EQ(timesSent(0xFF, start)[1], 1s);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(rs.CommError);
}

TEST_F(LinkFixture, BoardRefusingAttentionRaisesTheModeBoxAfterTwoSeconds) {
    goOnline();
    // The board answers the attention byte with the wrong value. Retry is queued and then Cancel,
    // so two mode boxes are expected.
    board.faults().attentionReply = 0x00;
    const link::Duration start = clock.now();
    prompter.answer(Answer::Retry);
    prompter.answer(Answer::Cancel);

    EXPECT_EQ(rs.RSRead("B34"), "0");

    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.messages(), (std::vector<link::Message>{modeBox(), modeBox()}));
    EXPECT_GT(prompter.shown()[0].at - start, 2s);
    // The box comes 2 s after the refusal, within 10 ms of slack for byte times.
    EXPECT_LT(prompter.shown()[0].at - start, 2s + 10ms);
    EXPECT_GT(prompter.shown()[1].at - prompter.shown()[0].at, 2s);
    // Cancel closes the port without a parting attention byte and leaves the link failed.
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(rs.OnlineMode);
    EXPECT_TRUE(rs.CommError);
    // The last traffic is the board's reply, which shows that nothing was sent after Cancel.
    EXPECT_EQ(port.wire().back().direction, sim::Direction::FromBoard);
}

TEST_F(LinkFixture, ClosingReleasesTheBoardUnlessTheLinkHasFailed) {
    goOnline();
    rs.CloseRSComm();
    // A normal close sends one parting attention byte before it closes the port.
    EXPECT_EQ(sent(), (std::vector<std::uint8_t>{0xFF}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(rs.OnlineMode);

    goOnline();
    board.faults().silent = true;
    prompter.answer(Answer::Cancel);
    rs.RSRead("B1");
    port.clearWire();
    rs.CloseRSComm();
    // After a failed link the close sends nothing, but it still closes the port.
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(LinkFixture, PortHeldByAnotherProgramShowsTheOpenBox) {
    port.failNextOpen({8005, "COM1 (/dev/ttyS0)", "Port already open"});
    prompter.answer(Answer::Ok);

    rs.OpenRSComm(port, link::CommSettings{});

    // The box text is built as "Error Number = n", then "Error Source = s", then a blank line,
    // then the description, with CR LF line breaks.
    EXPECT_EQ(prompter.messages(),
              (std::vector<link::Message>{
                  {"Error Number = 8005\r\nError Source = COM1 (/dev/ttyS0)\r\n\r\n"
                   "Port already open",
                   "Comm Port Error", link::Icon::Critical, link::Buttons::Ok}}));
    EXPECT_FALSE(rs.OnlineMode);
    EXPECT_TRUE(rs.CommError);
    // initFailed reports that the port itself would not open, which is distinct from a board that
    // did not answer.
    EXPECT_TRUE(rs.initFailed());
    EXPECT_TRUE(sent().empty());
}

TEST_F(LinkFixture, FailedProbeLeavesThePortOpenAndTheLinkOffline) {
    board.faults().silent = true;
    prompter.answer(Answer::Cancel);

    rs.OpenRSComm(port, link::CommSettings{});

    EXPECT_EQ(prompter.messages(), std::vector<link::Message>{noReplyBox()});
    // A failed probe during opening leaves the port open, yet the link is offline and marked
    // failed.
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(rs.CommError);
    EXPECT_FALSE(rs.OnlineMode);
}

TEST_F(LinkFixture, PulledOutDeviceIsReportedWithoutWaitingOutTheTimeOuts) {
    goOnline();
    port.unplug();
    const link::Duration start = clock.now();
    prompter.answer(Answer::Retry);
    prompter.answer(Answer::Cancel);

    EXPECT_EQ(rs.RSRead("B34"), "0");

    EXPECT_EQ(prompter.messages(), (std::vector<link::Message>{noReplyBox(), noReplyBox()}));
    // A pulled-out device raises the no-reply box at once, with no time-outs waited. Retry only
    // raises a second box.
    EXPECT_EQ(prompter.shown()[0].at, start);
    EXPECT_TRUE(rs.CommError);
}

// A timer can fire while one of the link's boxes is open; whatever it tries on the board
// must be refused without a byte sent or a flag changed.
TEST_F(LinkFixture, OperationStartedDuringABoxIsRefusedUntouched) {
    board.memory().setCell("B1", 9);
    goOnline();
    board.faults().silent = true;
    prompter.respond([this](const link::Message&) {
        const auto wireBefore = port.wire().size();
        const bool commError = rs.CommError;
        const int mode = rs.plcMode();
        // The callback runs inside the outer read, so the link reports itself busy.
        EXPECT_TRUE(rs.Busy());
        EXPECT_EQ(rs.RSRead("B1"), "0");
        EXPECT_EQ(rs.RawRead("B1"), "");
        EXPECT_EQ(rs.RSWrite("B1", "5"), link::RSComm::WriteResult::Failed);
        // Close and open are ignored while busy: the port stays open and no attention byte is
        // sent.
        rs.CloseRSComm();
        rs.OpenRSComm(port, link::CommSettings{});
        EXPECT_EQ(port.wire().size(), wireBefore);
        EXPECT_EQ(rs.CommError, commError);
        EXPECT_EQ(rs.plcMode(), mode);
        EXPECT_TRUE(port.isOpen());
        board.faults().silent = false;
        return Answer::Retry;
    });

    // The outer read resumes after Retry and returns the board's value.
    EXPECT_EQ(rs.RSRead("B1"), "9");
    EXPECT_FALSE(rs.Busy());
    EXPECT_EQ(prompter.shown().size(), 1u);
}

// What the health view and the traffic monitor read: counters, and the events beside the bytes.
class RecordingTrace final : public link::TraceSink {
public:
    // Events are kept in order, while bytes are only counted, whichever direction they went.
    std::vector<link::LinkEvent> events;
    std::size_t bytes = 0;
    void traced(link::Duration, link::TraceDirection, std::uint8_t) override { ++bytes; }
    void noted(link::Duration, link::LinkEvent event) override { events.push_back(event); }
};

TEST_F(LinkFixture, TimeOutsResyncsAndTheBoxAnswerAreCountedAndNoted) {
    goOnline();
    rs.resetStatistics();
    RecordingTrace trace;
    rs.addTraceSink(&trace);
    board.faults().silent = true;
    prompter.answer(Answer::Cancel);

    rs.RSRead("B34");

    const link::LinkStatistics& stats = rs.statistics();
    // There are three time-outs (at 1 s, 3 s and 5 s) but only two resynchronisations, because the
    // third time-out raises the box instead.
    EXPECT_EQ(stats.timeouts, 3u);
    EXPECT_EQ(stats.resyncs, 2u);
    EXPECT_EQ(stats.alertsCancelled, 1u);
    EXPECT_EQ(stats.alertsRetried, 0u);
    // The whole read is one exchange, even though three bytes went out.
    EXPECT_EQ(stats.exchanges, 1u);
    EXPECT_EQ(stats.bytesSent, 3u);
    EXPECT_EQ(stats.bytesReceived, 0u);
    EXPECT_FALSE(stats.lastAnswerAt.has_value());
    using E = link::LinkEvent;
    EXPECT_EQ(trace.events,
              (std::vector<E>{E::ReplyTimedOut, E::Resynchronised, E::ReplyTimedOut,
                              E::Resynchronised, E::ReplyTimedOut, E::AlertCancelled}));
    EXPECT_EQ(trace.bytes, 3u);

    // The sink is removed before trace goes out of scope. Resetting clears the counters.
    rs.removeTraceSink(&trace);
    rs.resetStatistics();
    EXPECT_EQ(rs.statistics().timeouts, 0u);
}

TEST_F(LinkFixture, WrongEchoAndTheWritesRetryAreCounted) {
    goOnline();
    rs.resetStatistics();
    // The fault is keyed to the board's running count of received bytes, so it corrupts one echo
    // within this write.
    board.faults().wrongEchoOn = board.bytesReceived() + 4;  // the echo of the low byte

    EXPECT_EQ(rs.RSWrite("B34", "7"), link::RSComm::WriteResult::Written);

    EXPECT_EQ(rs.statistics().wrongEchoes, 1u);
    EXPECT_EQ(rs.statistics().retries, 1u);
    // Every exchange got one reply byte, the retried one included.
    EXPECT_EQ(rs.statistics().bytesReceived, rs.statistics().exchanges);
    ASSERT_TRUE(rs.statistics().lastAnswerAt.has_value());
    // The last reply arrives with no delay, so its time equals the current clock.
    EXPECT_EQ(*rs.statistics().lastAnswerAt, clock.now());
}

TEST_F(LinkFixture, PulledOutDeviceIsCountedAsADeviceFailureNotATimeOut) {
    goOnline();
    rs.resetStatistics();
    port.unplug();
    prompter.answer(Answer::Cancel);

    rs.RSRead("B34");

    // A vanished device counts as a device failure, and its box wait is not counted as a time-out.
    EXPECT_EQ(rs.statistics().deviceFailures, 1u);
    EXPECT_EQ(rs.statistics().timeouts, 0u);
}

// ---- a lost link and the quiet probe that looks for the board again ---------------------------

using Failure = link::ByteExchange::Failure;

TEST_F(LinkFixture, AVanishedDeviceFailsTheLinkAtOnceWithoutABoxWhenTheCallerReconnects) {
    // With asking turned off, losing the device fails the link at once and shows no box.
    rs.setAskOnDeviceLoss(false);
    goOnline();
    const link::Duration start = clock.now();
    port.unplug();

    EXPECT_FALSE(rs.readCell("B34").value);

    EXPECT_TRUE(prompter.shown().empty());
    // No time passes, because nothing waits for a reply.
    EXPECT_EQ(clock.now(), start);
    EXPECT_TRUE(rs.CommError);
    EXPECT_EQ(rs.failure(), Failure::DeviceGone);
    EXPECT_EQ(rs.failureCount(), 1u);
    EXPECT_EQ(rs.statistics().deviceFailures, 1u);
}

// What the user gave up on is kept as the link's failure until the port opens again.
TEST_F(LinkFixture, TheFailureNamesWhatTheUserGaveUpOn) {
    goOnline();
    EXPECT_EQ(rs.failure(), Failure::None);
    board.faults().silent = true;
    prompter.answer(Answer::Cancel);
    rs.readCell("B34");
    EXPECT_EQ(rs.failure(), Failure::NoAnswer);

    board.faults().silent = false;
    rs.OpenRSComm(port, link::CommSettings{});
    // Reopening the port clears the failure kind, while failureCount keeps growing: three failures
    // give 3.
    EXPECT_EQ(rs.failure(), Failure::None);
    port.unplug();
    prompter.answer(Answer::Cancel);
    rs.readCell("B34");
    EXPECT_EQ(rs.failure(), Failure::DeviceGone);

    port.plugIn();
    // The port is plugged in again before reopening, so this third failure comes from the refused
    // mode select and not from the missing device.
    rs.OpenRSComm(port, link::CommSettings{});
    board.faults().attentionReply = 0x00;
    prompter.answer(Answer::Cancel);
    rs.readCell("B34");
    EXPECT_EQ(prompter.messages().back(), modeBox());
    EXPECT_EQ(rs.failure(), Failure::ModeRefused);
    EXPECT_EQ(rs.failureCount(), 3u);
}

TEST_F(LinkFixture, QuietProbeOpensSendsAttentionAndClosesLeavingTheFailedLinkAsItWas) {
    goOnline();
    board.faults().silent = true;
    prompter.answer(Answer::Cancel);
    rs.readCell("B34");
    rs.CloseRSComm();
    board.faults().silent = false;
    port.clearWire();
    rs.resetStatistics();

    // The probe opens the port, sends one attention byte and closes it again. It does not clear
    // the failed state.
    EXPECT_TRUE(rs.probeQuietly(200ms));

    EXPECT_EQ(sent(), (std::vector<std::uint8_t>{0xFF}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(rs.CommError);
    EXPECT_FALSE(rs.OnlineMode);
    // The probe's single exchange and reply are still counted in the statistics.
    EXPECT_EQ(rs.statistics().exchanges, 1u);
    EXPECT_EQ(rs.statistics().bytesReceived, 1u);
}

// A probe asks no one and never resynchronises: one attention byte, then the short time-out.
TEST_F(LinkFixture, QuietProbeFailsWithoutABoxWhenTheBoardDoesNotAnswerRight) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::size_t bytesSent;
        link::Duration waited;
        std::uint64_t timeouts;
    };
    // A silent board waits out the whole 200 ms and counts it as one time-out. A wrong answer ends
    // after two byte times, one out and one back, with no time-out. An absent device sends nothing
    // and takes no time.
    const Case cases[] = {
        {"silent board", [this] { board.faults().silent = true; }, 1, 200ms, 1},
        {"wrong answer", [this] { board.faults().attentionReply = 0x00; }, 1, 2 * port.byteTime(),
         0},
        {"device absent", [this] { port.unplug(); }, 0, 0ms, 0},
    };
    goOnline();
    rs.CloseRSComm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh, plugged-in board, so one case's fault does not carry into
        // the next.
        board.faults() = {};
        port.plugIn();
        c.fault();
        port.clearWire();
        rs.resetStatistics();
        const link::Duration start = clock.now();

        EXPECT_FALSE(rs.probeQuietly(200ms));

        EXPECT_EQ(sent().size(), c.bytesSent);
        EXPECT_EQ(clock.now() - start, c.waited);
        EXPECT_EQ(rs.statistics().timeouts, c.timeouts);
        EXPECT_EQ(rs.statistics().resyncs, 0u);
        EXPECT_FALSE(port.isOpen());
    }
}

}  // namespace
}  // namespace varnox::testing
