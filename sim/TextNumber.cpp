/*
 * Parses whole numbers for the simulator, refusing any text a number does not completely fill, and
 * trims blanks from both ends of text. parseWholeNumberIn adds a range check on top of
 * parseWholeNumber.
 */
#include "TextNumber.h"

#include <charconv>

namespace varnox::sim {

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    int base = 10;
    // Only text longer than two characters counts as hex, so "0x" alone goes the decimal way and
    // fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
        // from_chars would take a sign after the prefix.
        if (text.front() == '-' || text.front() == '+') return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // from_chars stops at the first character it cannot use, so "12a" is refused. It takes no plus
    // sign, so "+5" fails too, and a number too big for 64 bits gives result_out_of_range.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseWholeNumberIn(std::string_view text, std::int64_t low,
                                               std::int64_t high) {
    const auto value = parseWholeNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace varnox::sim
