/*
 * Unit checks for the text helpers the entry boxes and windows use: half-even rounding, reading a
 * whole value from typed text, the number a text begins with, locale-grouped digits and dates, and
 * widening a two-digit year in a date format.
 */
#include <gtest/gtest.h>

#include "widgets/NumberText.h"

namespace varnox::widgets {
namespace {

TEST(NumberText, RoundsHalvesToTheEvenNeighbour) {
    // Ties go to the even neighbour on both sides of zero (12.5 gives 12, -3.5 gives -4), and 1e30
    // is expected to come back as 1'000'000'000'000.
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
    // Blanks around the number, a leading sign, a fraction (rounded as above) and a grouping comma
    // are all accepted.
    EXPECT_EQ(wholeValue(" 42 "), 42);
    EXPECT_EQ(wholeValue("+12"), 12);
    EXPECT_EQ(wholeValue("-12"), -12);
    EXPECT_EQ(wholeValue("12.5"), 12);
    EXPECT_EQ(wholeValue("1,000"), 1000);
    // Trailing letters, a doubled sign, infinity, NaN and a value beyond the double range all give
    // an empty result.
    for (const char* text : {"", "abc", "12abc", "--1", "inf", "nan", "1e400"}) {
        EXPECT_FALSE(wholeValue(text)) << text;
    }
}

TEST(NumberText, LeadingNumberTextIsTheNumberATextBeginsWith) {
    // A plus sign is dropped, and a text with no leading number reads as "0".
    const std::pair<const char*, const char*> cases[] = {
        {"12.5abc", "12.5"}, {" 7", "7"}, {"+3x", "3"}, {"-4", "-4"}, {"abc", "0"}, {"", "0"}};
    for (const auto& [text, number] : cases) EXPECT_EQ(leadingNumberText(text), number) << text;
}

TEST(NumberText, GroupsDigitsAndFormatsDatesByTheRegionGiven) {
    EXPECT_EQ(groupedNumber(1234567, QLocale(QLocale::English, QLocale::UnitedStates)),
              "1,234,567");
    EXPECT_EQ(groupedNumber(1234567, QLocale(QLocale::German, QLocale::Germany)), "1.234.567");
    EXPECT_EQ(groupedNumber(999, QLocale(QLocale::English, QLocale::UnitedStates)), "999");
    const QDateTime when(QDate(2026, 12, 12), QTime(21, 5, 9));
    const QString text = generalDate(when, QLocale(QLocale::German, QLocale::Germany));
    // Only the start is compared, as the general date may carry more after the time.
    EXPECT_TRUE(text.startsWith("12.12.2026 21:05:09")) << text.toStdString();
}

TEST(NumberText, ShortDatesShowTheYearInFourDigitsInEveryRegion) {
    const QDate date(2026, 3, 5);
    const std::pair<QLocale, QString> cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/2026"},
        {QLocale(QLocale::German, QLocale::Germany), "05.03.2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "05/03/2026"},
        {QLocale(QLocale::French, QLocale::France), "05/03/2026"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "2026. 3. 5."},
        {QLocale::c(), "5 Mar 2026"},
    };
    for (const auto& [locale, shown] : cases) {
        EXPECT_EQ(shortDate(date, locale), shown) << locale.name().toStdString();
    }
}

TEST(NumberText, WidensOnlyATwoDigitYearOutsideQuotes) {
    // Only an unquoted yy widens; a doubled '' is a literal quote, so in d''yy the year stays
    // outside any quoted text.
    const std::pair<const char*, const char*> cases[] = {
        {"M/d/yy", "M/d/yyyy"},       {"yy-MM-dd", "yyyy-MM-dd"}, {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"d 'yy' yy", "d 'yy' yyyy"}, {"d''yy", "d''yyyy"},       {"'it''s' yy", "'it''s' yyyy"},
    };
    for (const auto& [format, widened] : cases) {
        EXPECT_EQ(withFourDigitYear(format), widened) << format;
    }
}

}  // namespace
}  // namespace varnox::widgets
