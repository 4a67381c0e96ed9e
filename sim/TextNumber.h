#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnox::sim {

// A whole number filling the text, decimal or 0x-prefixed hexadecimal (a leading minus is
// allowed for decimal); nothing for anything else, including numbers too big for 64 bits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// As parseWholeNumber, and only from `low` to `high`.
std::optional<std::int64_t> parseWholeNumberIn(std::string_view text, std::int64_t low,
                                               std::int64_t high);

std::string_view trimmed(std::string_view text);

}  // namespace varnox::sim
