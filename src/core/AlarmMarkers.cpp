/*
 * Turns the background poll's alarm flags into start and end markers, and pairs those markers into
 * spans for a plot to shade. The captions come from the text table of one AlarmPoll, which is
 * built on the first call and shared by every later call.
 */
#include "AlarmMarkers.h"

#include <map>

namespace varnox::core {
namespace {

std::string trimmedBlanks(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string alarmCaption(int flag) {
    static const AlarmPoll tables;
    if (flag < 0 || flag >= AlarmPoll::AlarmCount) return {};
    std::string text = tables.AlarmText()[static_cast<std::size_t>(flag)];
    // A two-line text is joined into one: " BAD POCKET ALARM \r\nPocket No.3" becomes "BAD POCKET
    // ALARM - Pocket No.3".
    const auto lineBreak = text.find("\r\n");
    if (lineBreak == std::string::npos) return trimmedBlanks(text);
    return trimmedBlanks(text.substr(0, lineBreak)) + " - " +
           trimmedBlanks(text.substr(lineBreak + 2));
}

std::vector<AlarmMarker> AlarmTransitions::follow(const Flags& flags, TrendTime at) {
    std::vector<AlarmMarker> markers;
    if (m_seen) {
        // One follow can mark several flags; they come out in flag order and all carry the same
        // time.
        for (int flag = 0; flag < AlarmPoll::AlarmCount; ++flag) {
            const auto index = static_cast<std::size_t>(flag);
            if (flags[index] == (*m_seen)[index]) continue;
            markers.push_back({at, flag, flags[index], alarmCaption(flag)});
        }
    }
    m_seen = flags;
    return markers;
}

std::vector<AlarmSpan> alarmSpans(const std::deque<AlarmMarker>& markers, TrendTime since,
                                  TrendTime until) {
    std::vector<AlarmSpan> spans;
    std::map<int, TrendTime> open;
    for (const AlarmMarker& marker : markers) {
        if (marker.started) {
            // emplace keeps an entry that already exists, so a second start before the end keeps
            // the first start's time.
            open.emplace(marker.flag, marker.time);
            continue;
        }
        const auto started = open.find(marker.flag);
        const TrendTime from = started == open.end() ? since : started->second;
        if (started != open.end()) open.erase(started);
        spans.push_back({from, marker.time, marker.alarm});
    }
    // Alarms still open are appended after the closed ones, in flag order rather than time order,
    // with their caption looked up afresh.
    for (const auto& [flag, from] : open) spans.push_back({from, until, alarmCaption(flag)});
    return spans;
}

}  // namespace varnox::core
