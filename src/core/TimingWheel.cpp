/*
 * Lays out the timing wheel's channel arcs, measured in divisions of one turn, and checks them.
 * layOutTimingWheel turns channel 0's ON/OFF counts into a repeating pulse train and each other
 * channel's setpoints into one window. Settings the board cannot take get a warning instead of an
 * arc. The windows are then compared pairwise through sharedDivisions, which splits arcs wrapping
 * past the scale factor. When a positive RPM is given, every arc is also checked against the
 * board's scan period. Warnings come out in that order: layout, overlaps, short windows.
 */
#include "TimingWheel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace varnox::core {
namespace {

constexpr std::int64_t microsecondsPerMinute = 60'000'000;
// The board takes pulse-train divisions as single bytes.
constexpr int mostDivisions = 255;

using Kind = TimingWarning::Kind;

// A half-open run of divisions, from `from` up to but not including `to`.
struct Segment {
    int from = 0;
    int to = 0;  // past the last division
};

// The arc as one or two segments inside 0 to the scale factor.
std::vector<Segment> segmentsOf(const TimingArc& arc, int scaleFactor) {
    // An arc whose end() passes the scale factor splits there: start 350 with end() 370 on a scale
    // of 360 gives 350–360 and 0–10.
    if (arc.end() <= scaleFactor) return {{arc.start, arc.end()}};
    return {{arc.start, scaleFactor}, {0, arc.end() - scaleFactor}};
}

std::string divisionsText(int divisions) {
    return std::to_string(divisions) + (divisions == 1 ? " division" : " divisions");
}

std::string spanText(const TimingArc& arc, int scaleFactor) {
    // The end wraps, so that arc reads "from 350 to 10", and an arc ending exactly at the scale
    // factor reads "to 0".
    return "from " + std::to_string(arc.start) + " to " + std::to_string(arc.end() % scaleFactor);
}

std::string millisecondsText(std::chrono::microseconds time) {
    char text[32];
    // One decimal place: 1500 µs reads "1.5 ms".
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(time.count()) / 1000.0);
    return text;
}

TimingWarning unprogrammable(int channel, const std::string& why) {
    // The second channel is -1 and no arcs are attached, since the finding concerns one channel's
    // settings.
    return {Kind::Unprogrammable, channel, -1, {}, channelName(channel) + ": " + why};
}

// Channel 0's pulses: from division 0, ON divisions on and OFF divisions off round the turn.
void layOutPulses(const WheelChannel& sync, int scaleFactor, TimingWheel& wheel) {
    const int on = *sync.on;
    const int off = *sync.off;
    // Both zero means no pulse train and no warning; any other zero or negative count is rejected.
    if (on == 0 && off == 0) return;
    if (on <= 0 || off <= 0) {
        wheel.warnings.push_back(
            unprogrammable(syncChannel, "the ON and OFF divisions must both be above 0."));
        return;
    }
    if (on > mostDivisions || off > mostDivisions) {
        wheel.warnings.push_back(unprogrammable(
            syncChannel,
            "the ON and OFF divisions must be " + std::to_string(mostDivisions) + " or less."));
        return;
    }
    // The train must repeat exactly once per turn: a scale of 360 with ON 10 and OFF 20 gives 12
    // pulses at 0, 30, …, 330, each 10 long.
    if (scaleFactor % (on + off) != 0) {
        wheel.warnings.push_back(
            unprogrammable(syncChannel, "ON plus OFF divisions (" + std::to_string(on + off) +
                                            ") must divide the scale factor " +
                                            std::to_string(scaleFactor) + " evenly."));
        return;
    }
    for (int start = 0; start < scaleFactor; start += on + off) {
        wheel.arcs.push_back({syncChannel, start, on});
    }
}

// Channels 1-7: on from the ON setpoint up to the OFF setpoint, past the scale factor to 0
// when OFF lies below ON.
void layOutWindow(int channel, const WheelChannel& setpoints, int scaleFactor, TimingWheel& wheel) {
    const int on = *setpoints.on;
    const int off = *setpoints.off;
    // Equal setpoints give no window and no warning.
    if (on == off) return;
    for (const int setpoint : {on, off}) {
        // The first setpoint outside 0 to scale − 1 ends the channel with one warning; ON is
        // checked before OFF.
        if (setpoint < 0 || setpoint >= scaleFactor) {
            wheel.warnings.push_back(unprogrammable(
                channel, "setpoint " + std::to_string(setpoint) + " lies beyond the scale factor " +
                             std::to_string(scaleFactor) + "."));
            return;
        }
    }
    // Adding the scale factor before taking the remainder keeps the length positive when OFF lies
    // below ON: ON 300, OFF 60 and scale 360 give (60 − 300 + 360) % 360 = 120.
    wheel.arcs.push_back({channel, on, (off - on + scaleFactor) % scaleFactor});
}

void checkOverlaps(const std::vector<TimingArc>& arcs, int scaleFactor, TimingWheel& wheel) {
    // Each pair is compared once, i before j, and the warning names channel i first.
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        for (std::size_t j = i + 1; j < arcs.size(); ++j) {
            const auto shared = sharedDivisions(arcs[i], arcs[j], scaleFactor);
            if (shared.empty()) continue;
            std::string spans;
            int divisions = 0;
            for (const auto& piece : shared) {
                spans += (spans.empty() ? "" : " and ") + spanText(piece, scaleFactor);
                divisions += piece.length;
            }
            wheel.warnings.push_back({Kind::Overlap, arcs[i].channel, arcs[j].channel, shared,
                                      channelName(arcs[i].channel) + " and " +
                                          channelName(arcs[j].channel) + " are both on " + spans +
                                          " (" + divisionsText(divisions) + ")."});
        }
    }
}

bool passesWithinOneScan(int divisions, int rpm, int scaleFactor,
                         std::chrono::microseconds scanPeriod) {
    // Compares divisions ÷ (rpm × scale) minutes with the scan period by cross-multiplying in 64
    // bits. For example, 10 divisions at 1000 RPM on a scale of 360 give 6e8 < 7.2e8 for a 2 ms
    // scan, so that arc is reported.
    return divisions * microsecondsPerMinute < scanPeriod.count() * std::int64_t{rpm} * scaleFactor;
}

void checkShortWindows(const TimingWheel& wheel, int rpm, std::chrono::microseconds scanPeriod,
                       std::vector<TimingWarning>& warnings) {
    const int scaleFactor = wheel.scaleFactor;
    const auto tail = " at " + std::to_string(rpm) + " RPM, less than the board's " +
                      millisecondsText(scanPeriod) + " scan: the output may be missed.";
    bool pulsesTold = false;
    for (const auto& arc : wheel.arcs) {
        if (!passesWithinOneScan(arc.length, rpm, scaleFactor, scanPeriod)) continue;
        const std::string time = millisecondsText(passingTime(arc.length, rpm, scaleFactor));
        if (arc.channel == syncChannel) {
            // Every pulse is as long as the others: one finding for the train.
            if (pulsesTold) continue;
            pulsesTold = true;
            warnings.push_back(
                {Kind::ShortWindow, arc.channel, -1, wheel.arcsOf(syncChannel),
                 "CH00's pulses of " + divisionsText(arc.length) + " pass in " + time + tail});
            continue;
        }
        warnings.push_back({Kind::ShortWindow,
                            arc.channel,
                            -1,
                            {arc},
                            channelName(arc.channel) + "'s window of " + divisionsText(arc.length) +
                                " (" + spanText(arc, scaleFactor) + ") passes in " + time + tail});
    }
}

}  // namespace

std::vector<TimingArc> TimingWheel::arcsOf(int channel) const {
    std::vector<TimingArc> found;
    std::copy_if(arcs.begin(), arcs.end(), std::back_inserter(found),
                 [channel](const TimingArc& arc) { return arc.channel == channel; });
    return found;
}

std::string channelName(int channel) {
    return "CH0" + std::to_string(channel);
}

std::chrono::microseconds passingTime(int divisions, int rpm, int scaleFactor) {
    // A stopped or unscaled wheel gets the largest duration, so it never counts as passing
    // quickly.
    if (rpm <= 0 || scaleFactor <= 0) return std::chrono::microseconds::max();
    // Whole microseconds, truncated: 10 divisions at 1000 RPM on a scale of 360 give 1666.
    return std::chrono::microseconds(divisions * microsecondsPerMinute /
                                     (std::int64_t{rpm} * scaleFactor));
}

std::vector<TimingArc> sharedDivisions(const TimingArc& first, const TimingArc& second,
                                       int scaleFactor) {
    std::vector<TimingArc> pieces;
    for (const Segment& a : segmentsOf(first, scaleFactor)) {
        for (const Segment& b : segmentsOf(second, scaleFactor)) {
            // The overlap of two segments runs from the later start to the earlier end and is kept
            // only when it is non-empty; pieces carry the first arc's channel.
            const int from = std::max(a.from, b.from);
            const int to = std::min(a.to, b.to);
            if (from < to) pieces.push_back({first.channel, from, to - from});
        }
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const TimingArc& x, const TimingArc& y) { return x.start < y.start; });
    // A piece up to the scale factor and one from 0 are one stretch across 0.
    if (pieces.size() > 1 && pieces.front().start == 0 && pieces.back().end() == scaleFactor) {
        // For example, on a scale of 360, an arc from 350 with end() 370 against one from 355 with
        // end() 375 gives 0–10 and 355–360. These merge into one piece from 355 of length 15,
        // shown as "from 355 to 10".
        pieces.back().length += pieces.front().length;
        pieces.erase(pieces.begin());
    }
    return pieces;
}

TimingWheel layOutTimingWheel(const std::array<WheelChannel, wheelChannels>& channels,
                              int scaleFactor, std::optional<int> rpm,
                              std::chrono::microseconds scanPeriod) {
    TimingWheel wheel;
    wheel.scaleFactor = scaleFactor;
    // A non-positive scale factor gives an empty wheel that still records it.
    if (scaleFactor <= 0) return wheel;
    for (int channel = 0; channel < wheelChannels; ++channel) {
        const WheelChannel& setting = channels[channel];
        // A channel missing either setting is left out without a warning.
        if (!setting.on || !setting.off) continue;
        if (channel == syncChannel) {
            layOutPulses(setting, scaleFactor, wheel);
        } else {
            layOutWindow(channel, setting, scaleFactor, wheel);
        }
    }
    // Channel 0's pulses are left out of the overlap check, so only windows are compared.
    std::vector<TimingArc> windows;
    std::copy_if(wheel.arcs.begin(), wheel.arcs.end(), std::back_inserter(windows),
                 [](const TimingArc& arc) { return arc.channel != syncChannel; });
    checkOverlaps(windows, scaleFactor, wheel);
    // Short-window checks need a positive RPM; without one, no timing warnings appear.
    if (rpm && *rpm > 0) checkShortWindows(wheel, *rpm, scanPeriod, wheel.warnings);
    return wheel;
}

}  // namespace varnox::core
