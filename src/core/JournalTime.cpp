/*
 * Writes instants as local ISO 8601 text with an offset and reads such text back to whole seconds.
 * readFields moves one index through the text using digits and take: a date, then optionally a
 * time after 'T', 't' or a blank, then optionally an offset, refusing anything left over.
 * parseJournalTime turns the fields into seconds with timegm minus the offset when one is given,
 * or with mktime as local time when none is.
 */
#include "JournalTime.h"

#include <cstdio>
#include <ctime>

namespace varnox::core {
namespace {

// The digits at `at`, exactly `count` of them; advances `at` past them.
std::optional<int> digits(std::string_view text, std::size_t& at, int count) {
    // All `count` characters must be there: "2026-1" fails at the month, and `at` is left unmoved.
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

// Moves on only on a match, so callers can try several separators in turn.
bool take(std::string_view text, std::size_t& at, char expected) {
    if (at >= text.size() || text[at] != expected) return false;
    ++at;
    return true;
}

struct Fields {
    std::tm tm{};
    std::optional<int> offsetSeconds;  // none: local time
};

bool readDate(std::string_view text, std::size_t& at, std::tm& tm) {
    const auto year = digits(text, at, 4);
    if (!year || !take(text, at, '-')) return false;
    const auto month = digits(text, at, 2);
    if (!month || !take(text, at, '-')) return false;
    const auto day = digits(text, at, 2);
    // Only ranges are checked: 2026-02-31 is taken, and timegm or mktime carry it into March.
    if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return false;
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    return true;
}

// "HH:MM" with optional ":SS" and fraction (dropped).
bool readTime(std::string_view text, std::size_t& at, std::tm& tm) {
    const auto hour = digits(text, at, 2);
    if (!hour || !take(text, at, ':')) return false;
    const auto minute = digits(text, at, 2);
    if (!minute || *hour > 23 || *minute > 59) return false;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    // Seconds may be left out: "18:20" keeps tm_sec at 0.
    if (!take(text, at, ':')) return true;
    const auto second = digits(text, at, 2);
    // 60 is let through for a leap second.
    if (!second || *second > 60) return false;
    tm.tm_sec = *second;
    // The fraction's digits are skipped, so "05.999" counts as 05 seconds.
    if (take(text, at, '.') || take(text, at, ',')) {
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
    return true;
}

// "Z", "+HH:MM", "+HHMM" or "+HH" (or "-").
std::optional<int> readOffset(std::string_view text, std::size_t& at) {
    if (take(text, at, 'Z') || take(text, at, 'z')) return 0;
    int sign = 1;
    if (take(text, at, '-')) {
        sign = -1;
    } else if (!take(text, at, '+')) {
        return std::nullopt;
    }
    const auto hours = digits(text, at, 2);
    if (!hours) return std::nullopt;
    // The colon is optional, so "+01:00" and "+0100" both give 3600.
    take(text, at, ':');
    // At the end of the text minutes count as 0, so "+01" gives 3600.
    const auto minutes = at < text.size() ? digits(text, at, 2) : std::optional<int>(0);
    if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    return sign * (*hours * 3600 + *minutes * 60);
}

std::optional<Fields> readFields(std::string_view text) {
    Fields fields;
    std::size_t at = 0;
    if (!readDate(text, at, fields.tm)) return std::nullopt;
    // A date alone stands for the start of that local day: hour, minute and second stay 0 and
    // there is no offset.
    if (at < text.size()) {
        if (!take(text, at, 'T') && !take(text, at, 't') && !take(text, at, ' ')) {
            return std::nullopt;
        }
        if (!readTime(text, at, fields.tm)) return std::nullopt;
        if (at < text.size()) {
            fields.offsetSeconds = readOffset(text, at);
            if (!fields.offsetSeconds) return std::nullopt;
        }
    }
    // Anything after the last part read refuses the whole text, as in "2026-12-13T18:00Zx".
    if (at != text.size()) return std::nullopt;
    return fields;
}

}  // namespace

std::string localTimeText(JournalClock::time_point instant) {
    const std::time_t seconds = JournalClock::to_time_t(instant);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // The offset is that of the instant's own local time, so it follows daylight saving.
    const long offset = local.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    char zone[48];
    // An offset of -12600 s gives "-03:30": 12600 / 3600 = 3 hours and 12600 / 60 % 60 = 30
    // minutes.
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60);
    return std::string(text) + zone;
}

std::optional<JournalInstant> parseJournalTime(std::string_view text) {
    auto fields = readFields(text);
    if (!fields) return std::nullopt;
    std::time_t seconds = 0;
    if (fields->offsetSeconds) {
        // Subtracting the offset reaches UTC: 18:00+01:00 gives 17:00 UTC.
        seconds = timegm(&fields->tm) - *fields->offsetSeconds;
    } else {
        // -1 lets mktime decide whether daylight saving applies to that local time.
        fields->tm.tm_isdst = -1;
        seconds = std::mktime(&fields->tm);
        if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    }
    // Whole seconds; readTime has already dropped any fraction.
    return std::chrono::time_point_cast<std::chrono::seconds>(JournalClock::from_time_t(seconds));
}

}  // namespace varnox::core
