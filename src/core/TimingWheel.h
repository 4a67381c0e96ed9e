#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace varnox::core {

// How long the board's limit switch takes for one pass over its channels: an output whose
// window passes the resolver in less time may be missed altogether. The board's documents
// at hand do not give it; one millisecond is what such a switch is built for, and this is
// the one place to change it.
inline constexpr std::chrono::microseconds boardScanPeriod{1000};

// A channel as the timing window shows it: its ON and OFF values (channel 0's ON and OFF
// divisions), or none where the window shows a marker ("****", "-", "---").
struct WheelChannel {
    std::optional<int> on;
    std::optional<int> off;

    bool operator==(const WheelChannel&) const = default;
};

inline constexpr int wheelChannels = 8;
// Channel 0, the sync channel, runs a pulse train from division 0: ON divisions on, OFF
// divisions off, over and over round the turn.
inline constexpr int syncChannel = 0;

// Where a channel's output is on: `length` divisions from `start`, on a turn of the scale
// factor's divisions. start + length may pass the scale factor: the window then goes on
// past 0.
struct TimingArc {
    int channel = 0;
    int start = 0;
    int length = 0;

    int end() const { return start + length; }
    bool operator==(const TimingArc&) const = default;
};

// What may be wrong with the channels, one finding a line.
struct TimingWarning {
    enum class Kind {
        // Two channels are on at once: `arcs` are the divisions they share.
        Overlap,
        // A window (a pulse of channel 0) passes in less than one scan: `arcs` is the window.
        ShortWindow,
        // A setpoint or division the board cannot hold at this scale factor.
        Unprogrammable,
    };
    Kind kind = Kind::Overlap;
    int channel = 0;
    int otherChannel = -1;  // the channel it overlaps; -1 otherwise
    std::vector<TimingArc> arcs;
    std::string text;

    bool operator==(const TimingWarning&) const = default;
};

// The wheel of one turn: every channel's windows and what the checks found.
struct TimingWheel {
    int scaleFactor = 0;
    std::vector<TimingArc> arcs;  // by channel; channel 0 a pulse an arc
    std::vector<TimingWarning> warnings;

    std::vector<TimingArc> arcsOf(int channel) const;
};

// Lays out the channels on a turn of `scaleFactor` divisions and checks them: channels 1-7
// that are on at once, and windows (pulses of channel 0 included) that pass in less than
// `scanPeriod` at `rpm` (unchecked while the speed is unknown or 0). Channel 0's pulses
// fall all round the turn by design, so meeting them is no finding. A channel whose ON and
// OFF are equal holds nothing (the set-up keeps an empty channel as ON 0, OFF 0).
TimingWheel layOutTimingWheel(const std::array<WheelChannel, wheelChannels>& channels,
                              int scaleFactor, std::optional<int> rpm,
                              std::chrono::microseconds scanPeriod = boardScanPeriod);

// The divisions two arcs share on a turn of `scaleFactor`, as arcs of `first`'s channel
// (one piece, or two when each arc covers an end of the other); none when they only touch.
std::vector<TimingArc> sharedDivisions(const TimingArc& first, const TimingArc& second,
                                       int scaleFactor);

// How long `divisions` take to pass at `rpm` on a turn of `scaleFactor` divisions.
std::chrono::microseconds passingTime(int divisions, int rpm, int scaleFactor);

// "CH03": how the window names a channel.
std::string channelName(int channel);

}  // namespace varnox::core
