// The trend's cells, counter rates, bounded series, plot lines, alarm markers, CSV and the
// sampler against the in-process board.
#include <gtest/gtest.h>

#include "../support/LinkFixture.h"
#include "../support/WireDecoding.h"
#include "core/AlarmMarkers.h"
#include "core/CounterRate.h"
#include "core/TrendCells.h"
#include "core/TrendCsv.h"
#include "core/TrendRecord.h"
#include "core/TrendSampler.h"
#include "sim/CellAddress.h"
#include "sim/Machine.h"

namespace varnox::core {
namespace {

using namespace std::chrono_literals;
using testing::LinkFixture;

// 2026-03-01T12:00:00Z
const TrendTime origin{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + 12h};

// value() throws when the text names no cell, which fails the test at the call.
TrendCell cellOf(std::string_view text) {
    return trendCell(text).value();
}

// ---- cells -------------------------------------------------------------------------------

TEST(TrendCells, NamedCellsReadTheMainDisplaysCellsAndCountersAsRates) {
    // The named cells in the order they are listed. Only the two counters are trended as
    // per-minute rates. The rest are levels as read.
    const std::vector<std::tuple<std::string, std::string, std::string, TrendMeasure>> expected{
        {"cpm", "W580", "cans/min", TrendMeasure::Level},
        {"pmt-average", "B1005", "counts", TrendMeasure::Level},
        {"gain", "W1000", "V", TrendMeasure::Level},
        {"threshold", "B1004", "counts", TrendMeasure::Level},
        {"good-rate", "D1100", "cans/min", TrendMeasure::RatePerMinute},
        {"reject-rate", "D1104", "cans/min", TrendMeasure::RatePerMinute},
    };
    ASSERT_EQ(namedTrendCells().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [key, address, unit, measure] = expected[i];
        const TrendCell& cell = namedTrendCells()[i];
        EXPECT_EQ(cell.key, key);
        EXPECT_EQ(cell.address, address) << key;
        EXPECT_EQ(cell.unit, unit) << key;
        EXPECT_EQ(cell.measure, measure) << key;
    }
    // The good-rate counter is a double word, so it wraps at 2^32.
    EXPECT_EQ(namedTrendCells()[4].counterRange, 1ull << 32);
    // Named keys are matched without regard to case.
    EXPECT_EQ(cellOf("CPM").caption(), "Machine CPM (cans/min)");
}

TEST(TrendCells, TypedAddressesAreCheckedAndNamedAfterWhatTheCellHolds) {
    // Typed addresses are trimmed and upper-cased. A D1100 typed directly is a plain level, even
    // though the named good-rate reads the same cell as a rate.
    const TrendCell good = cellOf(" d1100 ");
    EXPECT_EQ(good.key, "D1100");
    EXPECT_EQ(good.name, "D1100 Current shift, total good cans");
    EXPECT_EQ(good.measure, TrendMeasure::Level);
    EXPECT_EQ(cellOf("W1234").caption(), "W1234");
    EXPECT_EQ(cellOf("B8177").address, "B8177");
    // A bit can only count 0 and 1, so its range is 2.
    EXPECT_EQ(cellOf("F18").counterRange, 2u);
    EXPECT_EQ(cellOf("201fh").address, "201FH");
    EXPECT_EQ(cellOf("b36.0").address, "B36.0");
    // Refused inputs: blanks, an unknown prefix, addresses past the memory, bit numbers above 7, a
    // bit of a word, trailing letters, a misspelt name, a bad hex address and a bare prefix.
    for (const char* bad :
         {"", "  ", "X12", "W70000", "D65534", "B36.9", "W36.1", "B12x", "cpm2", "GGH", "B"}) {
        EXPECT_FALSE(trendCell(bad)) << '"' << bad << '"';
    }
}

// ---- counter rates -------------------------------------------------------------------------

struct RateCase {
    const char* what;
    std::uint64_t range;
    std::uint64_t before;
    std::uint64_t after;
    link::Duration elapsed;
    std::optional<double> rate;
};

// The rate is counts per minute: 10 in 1 s gives 600. A fall from near the top of the range is
// taken as a wrap. For example, (2^32 − 6) to 4 is 10 counts, and 65530 to 2 is 8 counts in 2 s,
// so 240. A fall from lower down is taken as a clear, counting only the new value: 123456 to 4
// gives 4, so 240, and 40000 to 10 gives 600. With no time passed there is no rate.
TEST(CounterRate, GrowthResetsAndWrapsGiveCountsPerMinute) {
    const RateCase cases[] = {
        {"grew by 10 in a second", 1ull << 32, 1000, 1010, 1s, 600.0},
        {"stood still", 1ull << 32, 1000, 1000, 30s, 0.0},
        {"grew over half a minute", 1ull << 32, 0, 300, 30s, 600.0},
        {"a shift change cleared it", 1ull << 32, 123456, 4, 1s, 240.0},
        {"a double word wrapped", 1ull << 32, (1ull << 32) - 6, 4, 1s, 600.0},
        {"a word wrapped", 1ull << 16, 65530, 2, 2s, 240.0},
        {"cleared, not wrapped, from low in its range", 1ull << 16, 40000, 10, 1s, 600.0},
        {"no time passed", 1ull << 32, 1000, 1010, 0s, std::nullopt},
    };
    for (const RateCase& c : cases) {
        CounterRate rate(c.range);
        // A first reading only sets the starting point.
        EXPECT_EQ(rate.take(c.before, 10s), std::nullopt) << c.what << ": first reading";
        const auto taken = rate.take(c.after, 10s + c.elapsed);
        ASSERT_EQ(taken.has_value(), c.rate.has_value()) << c.what;
        if (c.rate) {
            EXPECT_NEAR(*taken, *c.rate, 1e-9) << c.what;
        }
    }
}

TEST(CounterRate, ForgottenReadingsStartAfresh) {
    CounterRate rate(1ull << 32);
    rate.take(100, 0s);
    // After forget, the next reading is a first reading again, however long ago the last one was.
    rate.forget();
    EXPECT_EQ(rate.take(5000, 1h), std::nullopt);
    EXPECT_NEAR(*rate.take(5010, 1h + 1s), 600.0, 1e-9);
}

// ---- series and plot lines ------------------------------------------------------------------

TEST(TrendSeries, KeepsItsCapacityDroppingTheOldestAndFindsTimeRanges) {
    // Capacity 3 keeps the values 2, 3 and 4. A point older than the newest is refused, not
    // inserted. between() takes the half of the points inside the times given, here 3 and 4. at()
    // finds only exact times that are still held.
    TrendSeries series(3);
    for (int i = 0; i < 5; ++i) series.add({origin + std::chrono::seconds(i), double(i)});
    series.add({origin, 99.0});  // out of order: refused
    ASSERT_EQ(series.points().size(), 3u);
    EXPECT_EQ(series.points().front().value, 2.0);
    const auto [first, last] = series.between(origin + 3s, origin + 10s);
    EXPECT_EQ(std::distance(first, last), 2);
    EXPECT_EQ(first->value, 3.0);
    EXPECT_EQ(series.at(origin + 4s)->value, 4.0);
    EXPECT_EQ(series.at(origin + 1s), nullptr);
}

TEST(TrendSeries, PlotLinesBreakAtGapsAndReachPastTheEdges) {
    TrendSeries series;
    const std::optional<double> values[] = {1, 2, std::nullopt, 4, 5, 6};
    for (int i = 0; i < 6; ++i) series.add({origin + std::chrono::seconds(i), values[i]});

    // Lines split at an empty sample. Each line reaches one point past the range at each end, so
    // the plot meets the edges: the point at 0 s before 1 s, and the one at 5 s after 4 s.
    const auto lines = plotLines(series, origin + 1s, origin + 4s, 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 2u);                // 1 (before the range), 2
    EXPECT_EQ(lines[1].front().value, 4.0);        // after the gap
    EXPECT_EQ(lines[1].back().time, origin + 5s);  // one past the range's end

    // Bridging of 1 joins the two lines across the single empty sample.
    EXPECT_EQ(plotLines(series, origin, origin + 5s, 100, 1).size(), 1u) << "gaps bridged";
}

TEST(TrendSeries, ZoomedOutPlotKeepsEachSlicesLowestAndHighestSoSpikesStay) {
    TrendSeries series;
    for (int i = 0; i < 10'000; ++i) {
        series.add({origin + std::chrono::seconds(i), i == 7'777 ? 500.0 : 30.0 + i % 3});
    }
    // 10000 points across 100 slices keep at most a lowest and a highest point per slice, so the
    // single 500 spike survives and the points stay in time order.
    const auto lines = plotLines(series, origin, origin + 10'000s, 100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].size(), 200u);
    double highest = 0;
    for (const PlotPoint& point : lines[0]) highest = std::max(highest, point.value);
    EXPECT_EQ(highest, 500.0);
    EXPECT_TRUE(std::is_sorted(lines[0].begin(), lines[0].end(),
                               [](auto& a, auto& b) { return a.time < b.time; }));
}

// ---- alarm markers -------------------------------------------------------------------------

TEST(AlarmMarkers, TransitionsAfterTheFirstLookBecomeMarkersAndSpans) {
    AlarmTransitions transitions;
    AlarmTransitions::Flags flags{};
    flags[2] = true;  // timing signal fail, active before anyone looked
    // The first look only records which alarms are active, so alarm 2, already on, yields no
    // marker.
    EXPECT_TRUE(transitions.follow(flags, origin).empty());

    flags[8] = true;  // bad pocket 3
    const auto started = transitions.follow(flags, origin + 10s);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].started);
    EXPECT_EQ(started[0].alarm, "BAD POCKET ALARM - Pocket No.3");

    flags[2] = false;
    flags[8] = false;
    const auto ended = transitions.follow(flags, origin + 20s);
    // Two alarms end in one step. They are reported by index, so alarm 2 comes first.
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].alarm, "Timing Signal Fail");
    EXPECT_FALSE(ended[0].started);

    flags[18] = true;
    const auto warning = transitions.follow(flags, origin + 30s);

    std::deque<AlarmMarker> markers(started.begin(), started.end());
    markers.insert(markers.end(), ended.begin(), ended.end());
    markers.insert(markers.end(), warning.begin(), warning.end());
    // A span whose start was never seen begins at the range's start. One still active runs to the
    // range's end. Alarm 18 gives the third span.
    const auto spans = alarmSpans(markers, origin - 1h, origin + 40s);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].alarm, "Timing Signal Fail");
    EXPECT_EQ(spans[0].from, origin - 1h);   // its start was never seen
    EXPECT_EQ(spans[1].from, origin + 10s);  // pocket 3
    EXPECT_EQ(spans[1].to, origin + 20s);
    EXPECT_EQ(spans[2].alarm, "PMT Calibration In Progress");
    EXPECT_EQ(spans[2].to, origin + 40s);  // still active
    EXPECT_EQ(alarmCaption(0), "R6230 MAINT ALARM - Offset Exceeded +250");
}

// ---- CSV -----------------------------------------------------------------------------------

TEST(TrendCsv, TimesAreUtcToTheMillisecondAndValuesPlainNumbers) {
    // Times are UTC with milliseconds. Values are rounded to two decimals with trailing zeros
    // dropped, and large whole numbers print without an exponent. A missing value prints empty.
    // csvField quotes a field holding a comma or quote and doubles each quote.
    EXPECT_EQ(utcTimeText(origin + 5250ms), "2026-03-01T12:00:05.250Z");
    EXPECT_EQ(utcTimeText(TrendTime{}), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(trendValueText(600.0), "600");
    EXPECT_EQ(trendValueText(4294967295.0), "4294967295");
    EXPECT_EQ(trendValueText(612.345), "612.35");
    EXPECT_EQ(trendValueText(599.5), "599.5");
    EXPECT_EQ(trendValueText(std::nullopt), "");
    EXPECT_EQ(csvField("a, \"b\""), "\"a, \"\"b\"\"\"");
}

TEST(TrendCsv, RecordsRangeHasARowPerSampleTimeAndPerMarker) {
    TrendRecord record;
    const TrendCell cpm = cellOf("cpm");
    const TrendCell good = cellOf("D1100");
    for (int i = 0; i < 4; ++i) {
        const TrendTime at = origin + std::chrono::seconds(i);
        record.add(cpm, {at, i == 2 ? std::nullopt : std::optional<double>(600 + i)});
        if (i >= 1) record.add(good, {at, 1000.0 + i});
    }
    record.addMarker({origin + 1500ms, 2, true, "Timing Signal Fail"});

    // Rows are taken at both ends of the range, inclusive. The missing CPM at 2 s leaves an empty
    // field. A marker gets its own row with empty value fields and "started" in the alarms column.
    // The caption containing a comma is quoted.
    EXPECT_EQ(record.csv({cpm, good}, origin + 1s, origin + 2s),
              "time,Machine CPM (cans/min),\"D1100 Current shift, total good cans\",alarms\n"
              "2026-03-01T12:00:01.000Z,601,1001,\n"
              "2026-03-01T12:00:01.500Z,,,Timing Signal Fail started\n"
              "2026-03-01T12:00:02.000Z,,1002,\n");
    EXPECT_EQ(
        record.csv({cpm}, origin, origin).substr(record.csv({cpm}, origin, origin).find('\n')),
        "\n2026-03-01T12:00:00.000Z,600,\n");
}

// ---- the sampler against the board ----------------------------------------------------------

class TrendSamplerTest : public LinkFixture {
protected:
    TrendRecord record;
    // Record times follow the fake clock, offset to origin and cut to milliseconds.
    TrendSampler sampler{rs, record, [this] {
                             return origin + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 clock.now() - std::chrono::hours(1));
                         }};

    void set(const char* cell, std::uint32_t value) {
        board.memory().setCell(sim::cellAt(cell), value);
    }
    // Steps until a pass has ended, waiting on the fake clock as told; the steps taken.
    int runPass() {
        // Each step may ask for a wait, which is taken on the fake clock before the next step. 100
        // steps bound a sampler that never ends its pass.
        for (int steps = 1; steps < 100; ++steps) {
            const SamplerStep step = sampler.step();
            if (step.passEnded) return steps;
            clock.advanceBy(step.wait);
        }
        ADD_FAILURE() << "no pass ended";
        return 0;
    }
    // Waits out the interval after a pass, as the caller of the sampler does.
    void waitForNextPass() {
        // Must come after runPass. The next step is then idle and says how long to wait until the
        // pass is due.
        const SamplerStep idle = sampler.step();
        EXPECT_FALSE(idle.read) << "a read before the pass was due";
        clock.advanceBy(idle.wait);
    }
};

TEST_F(TrendSamplerTest, EachPassReadsOnlyTheChosenCellsOneStepEach) {
    goOnline();
    set("W580", 600);
    set("B1005", 31);
    sampler.setCells({cellOf("cpm"), cellOf("pmt-average")});
    sampler.restart();

    // Two cells take two steps. The word at 580 sends two address bytes and the byte at 1005 one.
    EXPECT_EQ(runPass(), 2);
    const auto reads = testing::readBytes(sent());
    EXPECT_EQ(reads, (std::vector<int>{580, 581, 1005}));
    EXPECT_EQ(sampler.lastPass(), (std::vector<std::optional<double>>{600.0, 31.0}));
    const TrendTime firstPass = sampler.lastPassTime();

    const SamplerStep idle = sampler.step();
    EXPECT_FALSE(idle.read);
    // The reads used some wire time on the clock, so the wait is a little under the 1 s interval.
    EXPECT_GT(idle.wait, 900ms);
    EXPECT_LE(idle.wait, 1s);
    clock.advanceBy(idle.wait);
    set("W580", 900);
    runPass();
    // The next pass time is measured from the previous pass's beat, not from when the wait ended.
    EXPECT_EQ(sampler.lastPassTime(), firstPass + 1s) << "passes keep to their beat";
    EXPECT_EQ(record.series("cpm")->points().back().value, 900.0);
    EXPECT_EQ(record.series("pmt-average")->points().size(), 2u);
}

TEST_F(TrendSamplerTest, RatesFollowTheRunningMachineAndSurviveAShiftChange) {
    goOnline();
    sim::Machine machine(board, clock);
    machine.start();
    sampler.setCells({cellOf("good-rate"), cellOf("reject-rate"), cellOf("cpm")});
    sampler.setInterval(2s);
    sampler.restart();

    runPass();
    EXPECT_EQ(sampler.lastPass()[0], std::nullopt) << "a first reading has no rate";
    EXPECT_EQ(sampler.lastPass()[2], 600.0);
    for (int pass = 0; pass < 5; ++pass) {
        waitForNextPass();
        runPass();
        // With the machine at 600 CPM, good plus rejects per minute should come to about 600.
        const double cans = *sampler.lastPass()[0] + *sampler.lastPass()[1];
        EXPECT_NEAR(cans, 600.0, 30.0) << "pass " << pass;
    }
    // "Transfer Data" moves the shift's counts away: the counters restart from 0.
    rs.RSWrite("F133", "1");
    rs.RSWrite("F133", "0");
    waitForNextPass();
    runPass();
    EXPECT_GE(*sampler.lastPass()[0], 0.0);
    EXPECT_LE(*sampler.lastPass()[0], 630.0);
}

TEST_F(TrendSamplerTest, AFailedReadLeavesAnEmptySampleAndThePassGoesOn) {
    goOnline();
    set("W580", 600);
    set("B1005", 31);
    sampler.setCells({cellOf("pmt-average"), cellOf("cpm")});
    sampler.restart();
    // Attention and the read mode's byte, then the first read's address high byte: its echo
    // comes back wrong.
    board.faults().wrongEchoOn = board.bytesReceived() + 3;

    // The first step reads pmt-average and fails on the wrong echo. The link stays up, and the
    // pass goes on to cpm.
    const SamplerStep failed = sampler.step();
    EXPECT_FALSE(failed.linkFailed) << "a wrong echo is no failure of the link";
    runPass();
    EXPECT_EQ(sampler.lastPass(), (std::vector<std::optional<double>>{std::nullopt, 600.0}));
    waitForNextPass();
    runPass();
    EXPECT_EQ(sampler.lastPass(), (std::vector<std::optional<double>>{31.0, 600.0}));
    const auto& points = record.series("pmt-average")->points();
    ASSERT_EQ(points.size(), 2u);
    // The failed read is still recorded as a point, with no value.
    EXPECT_FALSE(points[0].value.has_value());
}

TEST_F(TrendSamplerTest, ALinkThatFailsIsReportedAndTheRestOfThePassIsEmpty) {
    goOnline();
    board.faults().silent = true;
    prompter.answer(link::Answer::Cancel);  // the no-reply box
    sampler.setCells({cellOf("cpm"), cellOf("gain")});
    sampler.restart();

    // The silent board fails the first read. The next step ends the pass without reading gain, and
    // the no-reply box is shown only once.
    const SamplerStep first = sampler.step();
    EXPECT_TRUE(first.linkFailed);
    const SamplerStep second = sampler.step();
    EXPECT_TRUE(second.passEnded);
    EXPECT_EQ(sampler.lastPass(), (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].message, testing::noReplyBox());
}

// A pass a little late keeps the beat; one that missed the next beat altogether (a long
// operation held the board) is not followed at once by a second pass at the same instant.
TEST_F(TrendSamplerTest, ALatePassKeepsTheBeatOrStartsTheIntervalAnew) {
    goOnline();
    sampler.setCells({cellOf("cpm")});
    sampler.restart();
    runPass();
    const struct {
        link::Duration late;
        link::Duration nextWait;
    } cases[] = {{300ms, 700ms}, {1s, 1s}, {3500ms, 1s}};
    for (const auto& c : cases) {
        const SamplerStep idle = sampler.step();
        ASSERT_FALSE(idle.read);
        clock.advanceBy(idle.wait + c.late);
        const SamplerStep pass = sampler.step();
        EXPECT_TRUE(pass.read);
        EXPECT_TRUE(pass.passEnded);
        // The read itself takes a few milliseconds of wire on the clock.
        EXPECT_LE(pass.wait, c.nextWait) << "late by " << c.late.count();
        // The read's wire time allows up to 50 ms less than the target wait.
        EXPECT_GT(pass.wait, c.nextWait - 50ms) << "late by " << c.late.count();
    }
}

TEST_F(TrendSamplerTest, NothingIsReadWithoutAChosenCellOrBeforeAPassIsDue) {
    goOnline();
    sampler.restart();
    // With no cells chosen, a step reads nothing.
    EXPECT_FALSE(sampler.step().read);
    sampler.setCells({cellOf("cpm")});
    sampler.setInterval(10s);
    runPass();
    EXPECT_FALSE(sampler.step().read);
    clock.advanceBy(5s);
    EXPECT_FALSE(sampler.step().read);
    // With 5 s gone of a 10 s interval, shortening the interval to 1 s does not read at once. The
    // next pass comes a full 1 s later.
    sampler.setInterval(1s);  // a shorter interval brings the next pass nearer
    const SamplerStep soon = sampler.step();
    EXPECT_FALSE(soon.read);
    EXPECT_EQ(soon.wait, 1s);
    // Only the one pass's two address bytes for W580 went out.
    EXPECT_EQ(testing::readBytes(sent()).size(), 2u);
}

}  // namespace
}  // namespace varnox::core
