// The link's health as the status bar's indicator, the Link Health window and varnox-cli --stats
// see it: the wire limit from the port's settings, the indicator, the recent exchange rate.
#include <gtest/gtest.h>

#include "../support/LinkFixture.h"
#include "core/LinkHealth.h"

namespace varnox::testing {
namespace {

using core::LinkIndicator;
using std::chrono::seconds;

// One row of the wire-limit table. The expected rate is empty when the settings string must be
// rejected, and the text is then never compared.
struct WireCase {
    const char* settings;
    std::optional<double> exchangesPerSecond;
    const char* text;
};

class WireLimit : public ::testing::TestWithParam<WireCase> {};

// The rate is the speed divided by the bits of two characters: 8N1 is 1 + 8 + 1 = 10 bits a
// character, so 9600 / 20 = 480 exchanges a second, and 8N1.5 is 10.5 bits, so 9600 / 21.
TEST_P(WireLimit, ComesFromTheSpeedAndTheCharacterFrame) {
    const WireCase& c = GetParam();
    const auto wire = core::wireFormatFrom(c.settings);
    // Parsing must succeed exactly when the table expects a rate, and the check comes before
    // `*c.exchangesPerSecond` is dereferenced below.
    ASSERT_EQ(wire.has_value(), c.exchangesPerSecond.has_value()) << c.settings;
    if (!wire) return;
    // The tolerance covers rates that are not whole numbers, such as 9600 / 22 = 436.36...
    EXPECT_NEAR(wire->exchangesPerSecond(), *c.exchangesPerSecond, 0.01) << c.settings;
    EXPECT_EQ(wire->text(), c.text);
}

// Spaces around the fields and an upper-case parity letter are accepted. A missing stop-bit field,
// an unknown parity, nine data bits, a zero speed and a speed that is not a number all give no
// wire format.
INSTANTIATE_TEST_SUITE_P(Settings, WireLimit,
                         ::testing::Values(WireCase{"9600,n,8,1", 480.0, "9600 baud, 8N1"},
                                           WireCase{"19200,n,8,1", 960.0, "19200 baud, 8N1"},
                                           WireCase{" 9600 , N , 8 , 1 ", 480.0, "9600 baud, 8N1"},
                                           // 1 + 7 + 1 + 2 = 11 bits a character
                                           WireCase{"9600,e,7,2", 9600 / 22.0, "9600 baud, 7P2"},
                                           WireCase{"9600,n,8,1.5", 9600 / 21.0,
                                                    "9600 baud, 8N1.5"},
                                           WireCase{"9600,n,8", std::nullopt, ""},
                                           WireCase{"9600,x,8,1", std::nullopt, ""},
                                           WireCase{"9600,n,9,1", std::nullopt, ""},
                                           WireCase{"0,n,8,1", std::nullopt, ""},
                                           WireCase{"fast,n,8,1", std::nullopt, ""}));

// Times are seconds before "now" on the test's clock; none: it never happened.
struct IndicatorCase {
    // Labels the case in failure messages, since the parameter values alone are hard to tell
    // apart.
    const char* name;
    // The two flags are passed together as the second argument of indicatorFor, in this order.
    bool online;
    bool failed;
    // Seconds before the test's "now" of the last answer. An empty value means the statistics
    // record no answer at all.
    std::optional<int> answerAgo;
    std::optional<int> timeoutAgo;
    std::optional<int> resyncAgo;
    std::optional<int> wrongEchoAgo;
    std::optional<int> retryAgo;
    LinkIndicator expected;
};

class Indicator : public ::testing::TestWithParam<IndicatorCase> {};

// Each case builds statistics that hold only the event times, and compares the indicator computed
// at a fixed "now".
TEST_P(Indicator, FollowsTheAnswersAndTheLastMinutesTrouble) {
    const IndicatorCase& c = GetParam();
    // Two hours leaves room to subtract the largest "ago" in the table, 120 s, and still get a
    // time after the clock's zero.
    const link::Duration now = std::chrono::hours(2);
    // An empty optional stays empty, so that event counts as never having happened rather than as
    // happening at time zero.
    const auto ago = [&](std::optional<int> s) -> std::optional<link::Duration> {
        if (!s) return std::nullopt;
        return now - seconds(*s);
    };
    link::LinkStatistics counts;
    counts.lastAnswerAt = ago(c.answerAgo);
    counts.lastTimeoutAt = ago(c.timeoutAgo);
    counts.lastResyncAt = ago(c.resyncAgo);
    counts.lastWrongEchoAt = ago(c.wrongEchoAgo);
    counts.lastRetryAt = ago(c.retryAgo);
    EXPECT_EQ(core::indicatorFor(counts, {c.online, c.failed}, now), c.expected) << c.name;
}

// Shortens the table rows below.
constexpr auto none = std::nullopt;

// Read together, the cases place the look-back for retries between 30 s and 61 s. Offline without
// a failure is Offline even after a recent answer. A failure, a time-out newer than the last
// answer, or no answer ever gives NoAnswer. A time-out that was answered since only gives Troubled
// while it is recent.
INSTANTIATE_TEST_SUITE_P(
    States, Indicator,
    ::testing::Values(
        IndicatorCase{"offline", false, false, 5, none, none, none, none, LinkIndicator::Offline},
        IndicatorCase{"offline after a failure", false, true, 5, 3, none, none, none,
                      LinkIndicator::NoAnswer},
        IndicatorCase{"answers flowing", true, false, 0, none, none, none, none,
                      LinkIndicator::Flowing},
        IndicatorCase{"retry half a minute ago", true, false, 0, none, none, none, 30,
                      LinkIndicator::Troubled},
        IndicatorCase{"retry over a minute ago", true, false, 0, none, none, none, 61,
                      LinkIndicator::Flowing},
        IndicatorCase{"wrong echo", true, false, 0, none, none, 10, none, LinkIndicator::Troubled},
        IndicatorCase{"time-out answered since", true, false, 0, 59, 59, none, none,
                      LinkIndicator::Troubled},
        IndicatorCase{"time-out long ago", true, false, 0, 120, 120, none, none,
                      LinkIndicator::Flowing},
        IndicatorCase{"time-out after the last answer", true, false, 4, 3, none, none, none,
                      LinkIndicator::NoAnswer},
        IndicatorCase{"never answered", true, false, none, 1, none, none, none,
                      LinkIndicator::NoAnswer},
        IndicatorCase{"failed while online", true, true, 0, none, none, none, none,
                      LinkIndicator::NoAnswer}));

TEST(LinkHealthRate, IsMeasuredOverTheLastFewSecondsAndStartsAgainAfterAReset) {
    // The manual clock moves only on advanceBy, so every rate below comes out exact.
    link::ManualClock clock;
    core::LinkHealth health(clock);
    link::LinkStatistics counts;
    // The average rate is counted from `since`, so it is set to the clock's start.
    counts.since = clock.now();
    const auto look = [&] { return health.look(counts, {true, false}, "9600,n,8,1"); };

    // One sample gives no interval, so no recent rate yet.
    EXPECT_FALSE(look().recentRate.has_value()) << "a rate out of a single look";
    // 400 exchanges a second for 10 s, looked at twice a second.
    for (int tick = 0; tick < 20; ++tick) {
        clock.advanceBy(std::chrono::milliseconds(500));
        // 200 exchanges every 500 ms is 400 a second. After 20 ticks, 10 s have passed and 4000
        // exchanges are counted.
        counts.exchanges += 200;
        look();
    }
    core::LinkHealthReport report = look();
    ASSERT_TRUE(report.recentRate.has_value());
    EXPECT_NEAR(*report.recentRate, 400.0, 0.01);
    // The span may exceed the window by one look period, because the oldest kept sample can lie
    // just outside it.
    EXPECT_LE(report.recentSpan, core::LinkHealth::rateWindow + std::chrono::milliseconds(500));
    EXPECT_NEAR(report.averageRate, 400.0, 0.01);

    // The board stops answering: within the window the recent rate falls to nothing, while
    // the average over the whole count only sags.
    for (int tick = 0; tick < 12; ++tick) {
        // Six silent seconds with the count held at 4000.
        clock.advanceBy(std::chrono::milliseconds(500));
        look();
    }
    report = look();
    // Comparing the optional with 0.0 also requires that it holds a value.
    EXPECT_EQ(report.recentRate, 0.0);
    // 4000 exchanges over 10 + 6 = 16 s gives 250.
    EXPECT_NEAR(report.averageRate, 4000.0 / 16, 0.01);

    // Reset: counting starts again, and the rate with it.
    counts = link::LinkStatistics{};
    counts.since = clock.now();
    // The first look after the reset has no rate again, so samples from before the reset are not
    // mixed into it.
    EXPECT_FALSE(look().recentRate.has_value());
    clock.advanceBy(seconds(2));
    counts.exchanges = 300;
    // 300 exchanges over 2 s gives 150 a second.
    report = look();
    ASSERT_TRUE(report.recentRate.has_value());
    EXPECT_NEAR(*report.recentRate, 150.0, 0.01);
}

TEST(LinkHealthRows, NameTheWireLimitItsUseAndTheLastAnswer) {
    // The report is filled by hand, so only the formatting in healthRows is tested.
    core::LinkHealthReport report;
    report.counts.exchanges = 1200;
    report.counts.alertsRetried = 1;
    report.counts.alertsCancelled = 2;
    report.recentRate = 240;
    report.recentSpan = seconds(5);
    report.countingFor = seconds(125);
    report.averageRate = 9.6;
    report.wire = core::wireFormatFrom("9600,n,8,1");
    report.lastAnswerAge = std::chrono::milliseconds(300);
    std::map<std::string, std::string> rows;
    // Rows are keyed by name. The second pass below writes over the same keys.
    for (const core::HealthRow& row : core::healthRows(report)) rows[row.key] = row.value;

    EXPECT_EQ(rows["Exchanges"], "1200");
    EXPECT_EQ(rows["AlertAnswers"], "Retry 1, Cancel 2");
    // The rate and the span are both shown with one decimal.
    EXPECT_EQ(rows["ExchangeRate"], "240.0 a second over the last 5.0 s");
    // 125 s is shown as minutes and seconds, with the seconds padded to two digits.
    EXPECT_EQ(rows["AverageRate"], "9.6 a second over 2 min 05 s");
    // The recent rate of 240 against the wire limit of 480 for 9600 8N1 gives 50 % used.
    EXPECT_EQ(rows["WireLimit"], "480 exchanges a second at 9600 baud, 8N1 (50 % used)");
    EXPECT_EQ(rows["LastAnswer"], "0.3 s ago");

    // Each of the three optional fields, when empty, gets its own placeholder text.
    report.recentRate.reset();
    report.lastAnswerAge.reset();
    report.wire.reset();
    for (const core::HealthRow& row : core::healthRows(report)) rows[row.key] = row.value;
    EXPECT_EQ(rows["ExchangeRate"], "-");
    EXPECT_EQ(rows["LastAnswer"], "none yet");
    EXPECT_EQ(rows["WireLimit"], "-");
}

// The indicator from the link's own counts, against the in-process board and its faults.
class LinkHealthOnTheBoard : public LinkFixture {
protected:
    // The monitor shares the fixture's clock, so advanceBy in a test ages the events it looks at.
    core::LinkHealth health{clock};
    // The indicator is built from the link's own statistics and mode flags, and from the settings
    // the port actually has.
    LinkIndicator indicator() {
        return health.look(rs.statistics(), {rs.OnlineMode, rs.CommError}, port.settings())
            .indicator;
    }
};

TEST_F(LinkHealthOnTheBoard, GoesFromGreyToGreenToAmberToRed) {
    EXPECT_EQ(indicator(), LinkIndicator::Offline);
    goOnline();
    ASSERT_TRUE(rs.readCell("B34").value);
    EXPECT_EQ(indicator(), LinkIndicator::Flowing);

    // The fault position counts bytes the board has received in total, so it is set relative to
    // the count so far.
    board.faults().wrongEchoOn = board.bytesReceived() + 1;  // the echo of the high byte
    // The read fails, and the statistics count it as a wrong echo.
    EXPECT_FALSE(rs.readCell("B35").value);
    EXPECT_EQ(rs.statistics().wrongEchoes, 1u);
    EXPECT_EQ(indicator(), LinkIndicator::Troubled);
    // The board still waits for the low byte, so the next mode select needs a second go.
    ASSERT_TRUE(rs.readCell("B35").value);
    // The second read succeeds only after one retry, and that retry is recorded as recent trouble.
    EXPECT_EQ(rs.statistics().retries, 1u);
    EXPECT_EQ(indicator(), LinkIndicator::Troubled);
    // 61 s moves the wrong echo and the retry out of the indicator's look-back, matching the 61 s
    // retry case in the table above.
    clock.advanceBy(seconds(61));
    ASSERT_TRUE(rs.readCell("B34").value);
    EXPECT_EQ(indicator(), LinkIndicator::Flowing);

    // With the board silent and Cancel given to the no-reply box, the read fails and the link
    // records the failure that makes the indicator NoAnswer.
    board.faults().silent = true;
    prompter.answer(link::Answer::Cancel);  // the no-reply box
    EXPECT_FALSE(rs.readCell("B34").value);
    EXPECT_EQ(indicator(), LinkIndicator::NoAnswer);
}

}  // namespace
}  // namespace varnox::testing
