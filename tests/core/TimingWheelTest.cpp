// The limit-switch wheel's layout and checks: where each channel is on, which channels are
// on at once, and which windows pass too quickly for the board's scan.
#include <gtest/gtest.h>

#include "core/TimingWheel.h"

namespace varnox {
namespace {

using core::TimingArc;
using core::TimingWarning;
using core::WheelChannel;
using Kind = TimingWarning::Kind;
using Channels = std::array<WheelChannel, core::wheelChannels>;
using namespace std::chrono_literals;

// Channels 1-7 as ON/OFF pairs, channel 0 without pulses unless given.
Channels channels(std::initializer_list<std::pair<int, WheelChannel>> set) {
    // Every channel starts as ON 0 OFF 0, which the wheel lays out as an empty channel, so only
    // the channels named in the list get arcs. If a channel is named twice, the later pair wins.
    Channels all{};
    for (int c = 0; c < core::wheelChannels; ++c) all[c] = {0, 0};
    for (const auto& [channel, setting] : set) all[channel] = setting;
    return all;
}

// Keeps the wheel's warnings of one kind, in the order the wheel gave them, so a test can count
// them and read their text without the other kinds getting in the way.
std::vector<TimingWarning> ofKind(const core::TimingWheel& wheel, Kind kind) {
    std::vector<TimingWarning> found;
    for (const auto& warning : wheel.warnings) {
        if (warning.kind == kind) found.push_back(warning);
    }
    return found;
}

// Each arc is {channel, start, length}, and a window runs from ON up to OFF. On 360 divisions, ON
// 345 OFF 165 wraps through 0: 15 divisions to the end plus 165 makes 180. ON 359 OFF 0 is a
// single division. Arcs come out in channel order.
TEST(TimingWheel, WindowsRunFromOnToOffAndPastTheScaleFactorThroughZero) {
    const auto wheel = core::layOutTimingWheel(
        channels({{1, {345, 165}}, {3, {100, 200}}, {4, {0, 0}}, {5, {359, 0}}}), 360, 0);
    EXPECT_EQ(wheel.arcs, (std::vector<TimingArc>{{1, 345, 180}, {3, 100, 100}, {5, 359, 1}}));
    EXPECT_EQ(wheel.arcsOf(4), std::vector<TimingArc>{}) << "ON 0 OFF 0 is an empty channel";
}

// Channel 0 takes its pair as ON and OFF divisions of a pulse train starting at 0. It is refused
// with one Unprogrammable warning when the sum does not divide the scale (15 + 16 = 31 into 360),
// when either division is 0, or when either division is above a byte (300). Both 0 gives no pulses
// and no warning. So does a missing ON value.
TEST(TimingWheel, ChannelZeroIsDrawnAsItsPulsesFromDivisionZero) {
    struct Case {
        const char* what;
        WheelChannel sync;
        int scale;
        std::vector<TimingArc> pulses;
        std::string refusal;  // the start of an Unprogrammable warning's text
    };
    // ON 15 OFF 15 repeats every 30 divisions, so 360 / 30 gives twelve 15-division pulses at 0,
    // 30, ... 330. Likewise ON 100 OFF 20 repeats every 120, giving three pulses.
    const std::vector<TimingArc> twelve = [] {
        std::vector<TimingArc> arcs;
        for (int start = 0; start < 360; start += 30) arcs.push_back({0, start, 15});
        return arcs;
    }();
    const Case cases[] = {
        {"the set-up's default", {15, 15}, 360, twelve, ""},
        {"uneven divisions", {100, 20}, 360, {{0, 0, 100}, {0, 120, 100}, {0, 240, 100}}, ""},
        {"equal divisions may be the whole turn", {180, 180}, 360, {{0, 0, 180}}, ""},
        {"a sum that does not divide the scale", {15, 16}, 360, {}, "CH00: ON plus OFF"},
        {"a division of 0", {0, 15}, 360, {}, "CH00: the ON and OFF divisions must both"},
        {"a division above a byte", {300, 60}, 360, {}, "CH00: the ON and OFF divisions must be"},
        {"nothing set", {0, 0}, 360, {}, ""},
        {"a marker in a box", {std::nullopt, 15}, 360, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A speed of 0 keeps ShortWindow warnings out of the wheel, so only the pulses and
        // refusals of channel 0 are under test.
        const auto wheel = core::layOutTimingWheel(channels({{0, c.sync}}), c.scale, 0);
        EXPECT_EQ(wheel.arcs, c.pulses);
        const auto refused = ofKind(wheel, Kind::Unprogrammable);
        if (c.refusal.empty()) {
            EXPECT_TRUE(refused.empty());
        } else {
            ASSERT_EQ(refused.size(), 1u);
            // rfind(prefix, 0) == 0 tests that the text starts with the expected prefix. Only the
            // start is fixed, so the rest of the message can change without breaking the case.
            EXPECT_EQ(refused[0].text.rfind(c.refusal, 0), 0u) << refused[0].text;
        }
    }
}

// Windows are half-open, so channels that only touch (200 to 200, or through 0) share nothing.
// Shared arcs are tagged with the lower channel. ON 300 OFF 100 covers 300-360 and 0-100, while ON
// 50 OFF 350 covers 50-350. They meet at 50-100 and 300-350, each 50 divisions, reported as one
// warning totalling 100. A total of 1 is written "1 division", singular.
TEST(TimingWheel, ChannelsOnAtOnceAreFlaggedWithTheDivisionsTheyShare) {
    struct Case {
        const char* what;
        WheelChannel first;   // channel 2
        WheelChannel second;  // channel 3
        std::vector<TimingArc> shared;
        std::string text;
    };
    const Case cases[] = {
        {"apart", {100, 200}, {210, 300}, {}, ""},
        {"touching ends", {100, 200}, {200, 300}, {}, ""},
        {"touching across 0", {300, 0}, {0, 60}, {}, ""},
        {"a plain overlap",
         {180, 260},
         {240, 300},
         {{2, 240, 20}},
         "CH02 and CH03 are both on from 240 to 260 (20 divisions)."},
        {"one inside the other",
         {100, 300},
         {150, 160},
         {{2, 150, 10}},
         "CH02 and CH03 are both on from 150 to 160 (10 divisions)."},
        {"both wrap past 0",
         {300, 60},
         {350, 30},
         {{2, 350, 40}},
         "CH02 and CH03 are both on from 350 to 30 (40 divisions)."},
        {"one wraps over the other's end",
         {350, 10},
         {0, 5},
         {{2, 0, 5}},
         "CH02 and CH03 are both on from 0 to 5 (5 divisions)."},
        {"each covers an end of the other",
         {300, 100},
         {50, 350},
         {{2, 50, 50}, {2, 300, 50}},
         "CH02 and CH03 are both on from 50 to 100 and from 300 to 350 (100 divisions)."},
        {"a single shared division",
         {10, 11},
         {359, 11},
         {{2, 10, 1}},
         "CH02 and CH03 are both on from 10 to 11 (1 division)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto wheel =
            core::layOutTimingWheel(channels({{2, c.first}, {3, c.second}}), 360, std::nullopt);
        const auto overlaps = ofKind(wheel, Kind::Overlap);
        if (c.shared.empty()) {
            // The streamed text is only evaluated when the expectation fails, which means overlaps
            // is not empty, so front() has an element.
            EXPECT_TRUE(overlaps.empty()) << overlaps.front().text;
            continue;
        }
        ASSERT_EQ(overlaps.size(), 1u);
        EXPECT_EQ(overlaps[0].channel, 2);
        EXPECT_EQ(overlaps[0].otherChannel, 3);
        EXPECT_EQ(overlaps[0].arcs, c.shared);
        EXPECT_EQ(overlaps[0].text, c.text);
    }
}

// The sync channel's pulses fall every few divisions round the turn: any window of another
// channel meets some, which is how the machine is timed, not a fault.
TEST(TimingWheel, ChannelZeroPulsesAreNoOverlapButEveryPairOfOtherChannelsIs) {
    // Channel 1 (345 to 165) meets channel 2 (100 to 200) at 100-165 and channel 6 (150 to 250) at
    // 150-165. Channels 2 and 6 share 150-200. Each pair is warned once, lower channel first, in
    // ascending order, and never with channel 0.
    const auto wheel = core::layOutTimingWheel(
        channels({{0, {15, 15}}, {1, {345, 165}}, {2, {100, 200}}, {6, {150, 250}}}), 360, 0);
    std::vector<std::pair<int, int>> pairs;
    for (const auto& warning : ofKind(wheel, Kind::Overlap)) {
        pairs.emplace_back(warning.channel, warning.otherChannel);
    }
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 2}, {1, 6}, {2, 6}}));
}

TEST(TimingWheel, WindowsThatPassWithinOneScanAreFlaggedAtThePresentSpeed) {
    struct Case {
        const char* what;
        Channels set;
        int scale;
        std::optional<int> rpm;
        std::vector<int> flagged;  // the channels, in order
        std::string firstText;
    };
    // At 250 RPM on 360 divisions a division passes in 666 us: one is short of a 1 ms scan,
    // two are not.
    const Case cases[] = {
        {"a one-division window at speed",
         channels({{3, {100, 101}}}),
         360,
         250,
         {3},
         "CH03's window of 1 division (from 100 to 101) passes in 0.7 ms at 250 RPM, less than "
         "the board's 1.0 ms scan: the output may be missed."},
        {"two divisions pass in time", channels({{3, {100, 102}}}), 360, 250, {}, ""},
        {"standing still", channels({{3, {100, 101}}}), 360, 0, {}, ""},
        {"speed unknown", channels({{3, {100, 101}}}), 360, std::nullopt, {}, ""},
        {"short pulses are told once",
         channels({{0, {1, 1}}, {2, {10, 20}}}),
         360,
         250,
         {0},
         "CH00's pulses of 1 division pass in 0.7 ms at 250 RPM, less than the board's 1.0 ms "
         "scan: the output may be missed."},
        {"a window across 0",
         channels({{5, {359, 0}}}),
         360,
         250,
         {5},
         "CH05's window of 1 division (from 359 to 0) passes in 0.7 ms at 250 RPM, less than "
         "the board's 1.0 ms scan: the output may be missed."},
        // A finer scale makes every division pass sooner: two divisions of 720 are short.
        {"a finer scale factor",
         channels({{3, {100, 102}}}),
         720,
         250,
         {3},
         "CH03's window of 2 divisions (from 100 to 102) passes in 0.7 ms at 250 RPM, less "
         "than the board's 1.0 ms scan: the output may be missed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called without a scan period, the limit matches the 1.0 ms scan that the warning texts
        // quote.
        const auto wheel = core::layOutTimingWheel(c.set, c.scale, c.rpm);
        const auto short_ = ofKind(wheel, Kind::ShortWindow);
        std::vector<int> flagged;
        for (const auto& warning : short_) flagged.push_back(warning.channel);
        EXPECT_EQ(flagged, c.flagged);
        // Only the first warning's text is compared. The rest are checked by channel alone.
        if (!short_.empty()) {
            EXPECT_EQ(short_[0].text, c.firstText);
        }
    }
}

// passingTime(divisions, rpm, scale): 2 × 240000 us / 360 = 1333.3, which truncates to 1333 us.
// That is longer than a 1000 us scan, so no warning, but shorter than a 1500 us scan, so one
// warning.
TEST(TimingWheel, TheScanPeriodSetsTheLimit) {
    const auto set = channels({{3, {100, 102}}});
    EXPECT_TRUE(ofKind(core::layOutTimingWheel(set, 360, 250, 1000us), Kind::ShortWindow).empty());
    EXPECT_EQ(ofKind(core::layOutTimingWheel(set, 360, 250, 1500us), Kind::ShortWindow).size(), 1u);
    EXPECT_EQ(core::passingTime(2, 250, 360), 1333us);
}

// At 360, channels 2 (100 to 170) and 3 (150 to 300) overlap at 150-170. Shrunk to 180, channel 2
// still fits. Channel 3's OFF of 300 is out of range, so the channel is refused and drawn nowhere,
// and the overlap goes with it. Channel 0's 30-division period gives 180 / 30 = 6 pulses.
TEST(TimingWheel, AScaleFactorThatShrankUnderTheSetpointsLeavesThoseChannelsOffTheWheel) {
    const auto set = channels({{0, {15, 15}}, {2, {100, 170}}, {3, {150, 300}}});
    const auto full = core::layOutTimingWheel(set, 360, 0);
    EXPECT_EQ(ofKind(full, Kind::Overlap).size(), 1u);

    const auto shrunk = core::layOutTimingWheel(set, 180, 0);
    EXPECT_EQ(shrunk.arcsOf(2), (std::vector<TimingArc>{{2, 100, 70}}));
    EXPECT_TRUE(shrunk.arcsOf(3).empty()) << "300 now lies beyond the turn";
    EXPECT_EQ(shrunk.arcsOf(0).size(), 6u) << "30-division pulses on 180 divisions";
    const auto refused = ofKind(shrunk, Kind::Unprogrammable);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "CH03: setpoint 300 lies beyond the scale factor 180.");
    EXPECT_TRUE(ofKind(shrunk, Kind::Overlap).empty());

    // A scale factor of 0 gives a wheel with no arcs at all, even for channels whose setpoints
    // would otherwise be laid out.
    EXPECT_TRUE(core::layOutTimingWheel(set, 0, 0).arcs.empty()) << "no scale factor, no wheel";
}

}  // namespace
}  // namespace varnox
