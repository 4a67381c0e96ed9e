/*
 * Builds the text of trend CSV files: times as UTC stamps from calendar arithmetic, fields quoted
 * where needed, and values rounded to two decimals. The header and each row are joined with commas
 * and end with a line feed. Both emit one field per cell in the order given, so values must come
 * in the cells' order.
 */
#include "TrendCsv.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace varnox::core {

std::string utcTimeText(TrendTime time) {
    using namespace std::chrono;
    // floor rather than truncation, so a time before 1970 still gets the previous date and a
    // positive time of day.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()),
                  int(clock.subseconds().count()));
    return text;
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside is doubled: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string trendValueText(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return {};
    const double rounded = std::round(*value * 100) / 100;
    char text[48];
    // 3.999 rounds to 4.0 and is written as 4; 2.5 is written fixed as "2.50" and then loses its
    // last zero to become "2.5".
    const auto [end, error] =
        std::abs(rounded - std::round(rounded)) < 0.005
            ? std::to_chars(text, text + sizeof text, std::llround(rounded))
            : std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 2);
    if (error != std::errc{}) return {};
    std::string result(text, end);
    if (result.find('.') != std::string::npos && result.back() == '0') result.pop_back();
    return result;
}

std::string trendCsvHeader(const std::vector<TrendCell>& cells) {
    std::string line = "time";
    for (const TrendCell& cell : cells) line += "," + csvField(cell.caption());
    return line + "\n";
}

std::string trendCsvRow(TrendTime time, const std::vector<std::optional<double>>& values) {
    std::string line = utcTimeText(time);
    for (const auto& value : values) line += "," + trendValueText(value);
    return line + "\n";
}

}  // namespace varnox::core
