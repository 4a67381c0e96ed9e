/*
 * Reads whole numbers from text, prints them with a blank where the sign would be, and rounds
 * doubles to whole numbers. wholeNumber checks that the trimmed text is a plain signed digit
 * string, then hands it to leadingInteger to get the value.
 */
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnox::link {

std::string_view trimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::int64_t leadingInteger(std::string_view text) {
    // Once the value reaches this limit, later digits are dropped rather than multiplied in, so
    // the result stays below the int64 maximum. For example, 25 nines read as a number near max/10
    // and do not wrap.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 - 10;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < limit) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    text = trimBlanks(text);
    // A text of only blanks or tabs trims to empty and reads as 0, not as a failure.
    if (text.empty()) return 0;
    std::size_t i = (text.front() == '-' || text.front() == '+') ? 1 : 0;
    // A sign with no digits after it, such as "-", is not a number.
    if (i == text.size()) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    return leadingInteger(text);
}

std::string numberText(std::int64_t value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::int64_t roundHalfEven(double value) {
    // Clamping before the cast keeps infinities and huge values within the int64 range, so +inf
    // comes back as 1e12.
    constexpr double limit = 1e12;
    // NaN is no number at all; it counts as 0 rather than as whatever the cast makes of it.
    if (std::isnan(value)) return 0;
    // The default rounding mode of the floating point unit rounds halves to even.
    return static_cast<std::int64_t>(std::nearbyint(std::clamp(value, -limit, limit)));
}

}  // namespace varnox::link
