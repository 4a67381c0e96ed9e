#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "AlarmPoll.h"
#include "TrendSeries.h"

namespace varnox::core {

// Where an alarm or warning of the background poll started or ended.
struct AlarmMarker {
    TrendTime time;
    int flag = 0;
    bool started = false;
    // The alarm's text on one line: "BAD POCKET ALARM - Pocket No.3".
    std::string alarm;
};

// The alarm's text of the poll's table on one line, without the blanks around it.
std::string alarmCaption(int flag);

// Turns the poll's alarm flags, looked at after each of its ticks, into markers where a flag
// changed. The first look only takes the flags as they stand: an alarm already active then
// has no start to mark.
class AlarmTransitions {
public:
    using Flags = std::array<bool, AlarmPoll::AlarmCount>;

    std::vector<AlarmMarker> follow(const Flags& flags, TrendTime at);

private:
    std::optional<Flags> m_seen;
};

// An alarm's time from its start to its end, for a plot to shade.
struct AlarmSpan {
    TrendTime from;
    TrendTime to;
    std::string alarm;
};

// The spans the markers (in time order) describe: an end without a start began at `since`
// (before the markers were kept), a start without an end lasts until `until`.
std::vector<AlarmSpan> alarmSpans(const std::deque<AlarmMarker>& markers, TrendTime since,
                                  TrendTime until);

}  // namespace varnox::core
