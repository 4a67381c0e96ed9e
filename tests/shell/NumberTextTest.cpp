/*
 * Checks the shell's number and date text helpers: roundHalfEven sends exact halves to the even
 * whole number, wholeValue turns a box's text into a whole number or refuses it, and groupedNumber
 * and generalDate format by the locale passed in.
 */
#include <gtest/gtest.h>

#include "shell/NumberText.h"

namespace varnox::shell {
namespace {

TEST(NumberText, RoundsHalvesToTheEvenNeighbour) {
    // 0.49 checks that only exact halves go to even; 1e30 is expected to come back as one trillion
    // rather than overflow.
    const std::pair<double, long long> cases[] = {{12.5, 12},
                                                  {13.5, 14},
                                                  {233.75, 234},
                                                  {-2.5, -2},
                                                  {-3.5, -4},
                                                  {0.49, 0},
                                                  {1e30, 1'000'000'000'000}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

TEST(NumberText, ReadsBoxNumbersAndRefusesTheRest) {
    EXPECT_EQ(wholeValue(" 42 "), 42);
    EXPECT_EQ(wholeValue("+12"), 12);
    EXPECT_EQ(wholeValue("-12"), -12);
    EXPECT_EQ(wholeValue("12.5"), 12);
    EXPECT_EQ(wholeValue("1,000"), 1000);
    // Empty text, trailing letters, a doubled sign, inf, nan and a value too large for a double
    // all give no value.
    for (const char* text : {"", "abc", "12abc", "--1", "inf", "nan", "1e400"}) {
        EXPECT_FALSE(wholeValue(text)) << text;
    }
}

TEST(NumberText, GroupsDigitsAndFormatsDatesByTheRegionGiven) {
    EXPECT_EQ(groupedNumber(1234567, QLocale(QLocale::English, QLocale::UnitedStates)),
              "1,234,567");
    EXPECT_EQ(groupedNumber(1234567, QLocale(QLocale::German, QLocale::Germany)), "1.234.567");
    EXPECT_EQ(groupedNumber(999, QLocale(QLocale::English, QLocale::UnitedStates)), "999");
    const QDateTime when(QDate(2026, 12, 12), QTime(21, 5, 9));
    const QString text = generalDate(when, QLocale(QLocale::German, QLocale::Germany));
    // Only the start is compared, so whatever follows the seconds may differ.
    EXPECT_TRUE(text.startsWith("12.12.26 21:05:09")) << text.toStdString();
}

}  // namespace
}  // namespace varnox::shell
