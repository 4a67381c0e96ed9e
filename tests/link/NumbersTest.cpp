/*
 * Checks both number helpers against fixed tables. numberText puts a blank where a plus sign would
 * go, and leadingInteger reads blanks, a sign and digits, and stops at the first other character.
 */
#include <gtest/gtest.h>

#include "link/Numbers.h"

namespace varnox::link {
namespace {

TEST(Numbers, NumberTextHasABlankInPlaceOfThePlusSign) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, " 0"}, {42, " 42"}, {-7, "-7"}, {65535, " 65535"}, {-2147483648LL, "-2147483648"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(numberText(value), text) << value;
}

TEST(Numbers, LeadingIntegerReadsAsFarAsTheDigitsGo) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"  42abc", 42}, {"-17", -17}, {"+5", 5}, {"abc", 0}, {"", 0}, {"12.9", 12}};
    for (const auto& [text, value] : cases) EXPECT_EQ(leadingInteger(text), value) << text;
}

}  // namespace
}  // namespace varnox::link
