#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace varnox::core {

using JournalClock = std::chrono::system_clock;
using JournalInstant = std::chrono::sys_seconds;

// The instant as local ISO 8601 time with the offset of that moment:
// "2026-12-13T18:20:05+01:00".
std::string localTimeText(JournalClock::time_point instant);

// An ISO 8601 / RFC 3339 time: "2026-12-13", "2026-12-13T18:00", "2026-12-13 18:00:00",
// with "Z" or an offset ("+01:00", "+0100") for a fixed instant, without one as local time.
// Nothing when the text is no such time.
std::optional<JournalInstant> parseJournalTime(std::string_view text);

}  // namespace varnox::core
