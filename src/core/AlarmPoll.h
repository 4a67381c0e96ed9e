#pragma once

#include <array>
#include <optional>
#include <string>

#include "link/RSComm.h"

namespace varnox::core {

// What one tick of the background poll decided. When `ended` is set the tick stopped early
// and nothing may change; otherwise the system message and the status line are replaced,
// and the PMT window's alarm reset buttons follow `alarmResetVisible` when it is given.
struct PollOutcome {
    bool ended = false;
    std::string systemMessage;
    std::string statusLine;
    std::optional<bool> alarmResetVisible;
};

// The background poll: reads one address of its table per tick while ONLINE, decodes the
// alarm and warning bits into flags kept between ticks, and composes the system message
// (lines joined with CR LF) and the status bar's status line.
class AlarmPoll {
public:
    static constexpr int PollCount = 6;
    static constexpr int AlarmCount = 19;

    AlarmPoll();  // fills the poll table and the alarm texts

    // One tick. `pmtWindowShown` narrows the poll to the PMT offset alarms.
    PollOutcome tick(link::RSComm& link, bool pmtWindowShown);

    const std::array<std::string, PollCount>& PollTable() const { return m_pollTable; }
    const std::array<std::string, AlarmCount>& AlarmText() const { return m_alarmText; }
    const std::array<bool, AlarmCount>& AlarmActive() const { return m_alarmActive; }
    int PollIndex() const { return m_pollIndex; }

private:
    void InitAlarmTables();
    bool decode(std::int64_t value, bool pmtWindowShown, PollOutcome& outcome);
    void compose(bool pmtWindowShown, PollOutcome& outcome) const;

    std::array<std::string, PollCount> m_pollTable;
    std::array<std::string, AlarmCount> m_alarmText;
    std::array<bool, AlarmCount> m_alarmActive{};
    int m_pollIndex = 0;
};

}  // namespace varnox::core
