#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnox::link {

// The whole number a text begins with, as the original environment read numbers: leading
// blanks skipped, an optional sign, then digits as far as they go; no digits reads as 0.
// Saturates instead of overflowing.
std::int64_t leadingInteger(std::string_view text);

// A whole decimal number filling the text apart from surrounding blanks (an empty field
// is 0); nothing when the text is not such a number. Saturates like leadingInteger.
std::optional<std::int64_t> wholeNumber(std::string_view text);

std::string_view trimBlanks(std::string_view text);

// A number as the original environment printed it: a blank in place of the sign for 0 and
// above, a minus sign otherwise (" 42", "-7").
std::string numberText(std::int64_t value);

// Rounded to the nearest whole number, halves to the even neighbour (12.5 is 12, 13.5 is 14);
// held within +-1e12, far beyond any value of the program and still exact.
std::int64_t roundHalfEven(double value);

}  // namespace varnox::link
