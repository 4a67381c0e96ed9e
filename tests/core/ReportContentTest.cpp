/*
 * Checks what reportContent builds from a SetupRecord: a title and a flat list of steps (page
 * headers, lines of placed texts, keep-together markers and page ends) that a printer would walk
 * in order. reportOf fixes the name and swaps the number grouping for a marker, so every expected
 * text can be compared exactly and grouped values stand out. lineStartingWith and valueOf find an
 * item line by its label and pick its right-aligned value. The tests cover item values and
 * positions, the rows that choose a word or a sign, which counts are grouped, the pairing of
 * pocket columns, the page and section outline, and records with fewer rows.
 */
#include <gtest/gtest.h>

#include "core/ReportContent.h"

namespace varnox::core {
namespace {

using Kind = ReportStep::Kind;

// Grouping that shows which values went through it: "<1000000>".
std::string markedGrouping(std::int64_t value) {
    // Wrapping the plain digits instead of inserting separators makes grouped values independent
    // of locale and easy to spot, e.g. 1000012 becomes "<1000012>" while an ungrouped value keeps
    // its leading blank, " 1000076".
    return "<" + std::to_string(value) + ">";
}

ReportContent reportOf(const SetupRecord& record) {
    // "[unnamed]" is the name the title is built from, giving "VARNOX Report: [unnamed]".
    return reportContent(record, "[unnamed]", markedGrouping);
}

// The line whose first text is `label`; a failed test when there is none.
const ReportStep& lineStartingWith(const ReportContent& content, const std::string& label) {
    // A linear scan where the first match wins, so a label that occurs more than once always finds
    // its earliest line.
    for (const auto& step : content.steps) {
        if (step.kind == Kind::Line && !step.texts.empty() && step.texts[0].text == label) {
            return step;
        }
    }
    // A missing line is a non-fatal failure; returning a static empty step lets the caller keep
    // comparing, and an empty step makes valueOf return an empty text that fails its own
    // comparison too.
    ADD_FAILURE() << "no line " << label;
    static const ReportStep none;
    return none;
}

// The right-aligned value of an item line.
ReportText valueOf(const ReportContent& content, const std::string& label) {
    const ReportStep& line = lineStartingWith(content, label);
    // An item line is exactly two texts, the label and the value; any other shape yields a default
    // ReportText that cannot equal an expected value.
    if (line.texts.size() != 2) return {};
    return line.texts[1];
}

// One item of the default record: its label, its value text, and the x given with the
// right-aligned value (5.5 for set-up parameters, 4 for data counts).
struct ItemCase {
    const char* label;
    const char* value;
    double edge;
};

TEST(ReportContent, TheDefaultRecordPrintsEveryItemWithItsValueRightAligned) {
    const ItemCase cases[] = {
        {"  1. Automatic Offset Mode: ", "Enabled", 5.5},
        // The sign, then the number text with its blank.
        {"  2. PMT Offset: ", "+ 0", 5.5},
        {"  3. Desired Good Can PMT Value: ", " 30", 5.5},
        {"  4. Allowed Good Can Error: ", " 2", 5.5},
        {"  1. Automatic Gain Calibration Mode:", "Enabled", 5.5},
        {"  2. Calibrated Leaker PMT Value (Input Avg.):", " 0", 5.5},
        {"  3. Desired Calibrated Leaker PMT Value:", " 120", 5.5},
        {"  4. Calibrated Leaker Reject Error:", " 5", 5.5},
        {"  5. Leaker Reject Threshold:", " 75", 5.5},
        // 234 x 1200 / 255 = 1101.18
        {"  1. PMT Gain (Voltage 0-1200V):", " 1101", 5.5},
        {"  2. PMT Input Sensitivity:", " 7", 5.5},
        {"  1. Allen-Bradley PLC Type:", "PLC-5", 5.5},
        {"  2. Destination PLC Node Number:", " 1", 5.5},
        {"  3. Destination PLC Starting File Number:", " 10", 5.5},
        {"1. Number of PLS Channels: ", " 8", 5.5},
        {"2. PLS Scale Factor: ", " 360", 5.5},
        {"3. PLS Program: ", " 0", 5.5},
        {"  1. PMT Input:", " 0", 4},
        {"  8. Down Peak Min (PMT input):", " 0", 4},
        {"  2. Number of Rejects (last 36 cans):", " 0", 4},
        {"10. 8th to Last Reject Value:", " 0", 4},
        {"1. Total Good Cans:", "<0>", 4},
        {"2. Total Rejects:", "<0>", 4},
    };
    // Every case below runs against a single report built once from the defaults.
    const ReportContent content = reportOf(defaultSetupRecord());
    EXPECT_EQ(content.title, "VARNOX Report: [unnamed]");
    for (const auto& [label, value, edge] : cases) {
        const ReportStep& line = lineStartingWith(content, label);
        EXPECT_EQ(line.font, ReportFont::Item) << label;
        // Item labels start at x 1.0 whatever their section.
        EXPECT_EQ(line.texts.at(0).x, 1.0) << label;
        EXPECT_EQ(valueOf(content, label), (ReportText{value, edge, true})) << label;
    }
}

// The ON setpoint of channel c comes from Setpoint[c] and its OFF setpoint from Setpoint[c + 8]:
// the defaults hold 15, 345 in the first two slots and 15, 165 in slots 8 and 9, which give "CH00:
// 15  -  15" and "CH01:   345  -  165". Advance[7] = -3 shows the minus taking the place of the
// blank that positive numbers get.
TEST(ReportContent, LimitSwitchLinesCarryTheAdvancesAndSetpointsOfEveryChannel) {
    SetupRecord record = defaultSetupRecord();
    record.Advance[7] = -3;
    const ReportContent content = reportOf(record);
    const char* const lines[] = {
        "4. Speed Compensation (advance): ",
        "CH00 (msec):   0",
        "CH07 (msec):  -3",
        "5. Channel Setpoints (ON - OFF): ",
        "CH00:   15  -  15",
        "CH01:   345  -  165",
        "CH07:   0  -  0",
    };
    // Each label is copied into a std::string so it can be indexed and compared with the report's
    // texts.
    for (const std::string text : lines) {
        const ReportStep& line = lineStartingWith(content, text);
        ASSERT_EQ(line.texts.size(), 1u) << text;
        // Channel lines begin with "CH" and sit indented at 1.5 under their item heading at 1.0.
        const bool item = text[0] != 'C';
        EXPECT_EQ(line.texts[0].x, item ? 1.0 : 1.5) << text;
    }
}

struct ValueCase {
    int row;
    std::int32_t value;
    const char* label;
    const char* shown;
};

// One row per case decides the shown text: row 45 at 1 gives Disabled and at -4 Enabled, row 47
// gives the sign of the offset (1 is minus, -1 is plus), row 75 at 1 or -1 gives SLC-500, and row
// 55 is scaled to volts, so 255 gives 1200 and -255 gives -1200.
TEST(ReportContent, ModesSignsAndPlcTypeFollowTheirRows) {
    const ValueCase cases[] = {
        {45, 1, "  1. Automatic Offset Mode: ", "Disabled"},
        {45, -4, "  1. Automatic Offset Mode: ", "Enabled"},
        {50, 2, "  1. Automatic Gain Calibration Mode:", "Disabled"},
        {47, 1, "  2. PMT Offset: ", "- 0"},
        {47, -1, "  2. PMT Offset: ", "+ 0"},
        {75, 1, "  1. Allen-Bradley PLC Type:", "SLC-500"},
        {75, -1, "  1. Allen-Bradley PLC Type:", "SLC-500"},
        {55, 255, "  1. PMT Gain (Voltage 0-1200V):", " 1200"},
        {55, 0, "  1. PMT Gain (Voltage 0-1200V):", " 0"},
        {55, -255, "  1. PMT Gain (Voltage 0-1200V):", "-1200"},
        {54, -7, "  5. Leaker Reject Threshold:", "-7"},
    };
    for (const auto& [row, value, label, shown] : cases) {
        // A fresh default record per case, so only the row under test differs.
        SetupRecord record = defaultSetupRecord();
        record.ParamValue[row] = value;
        EXPECT_EQ(valueOf(reportOf(record), label).text, shown) << "row " << row << " = " << value;
    }
}

TEST(ReportContent, OnlyShiftTotalsAndPocketCountsAreGrouped) {
    SetupRecord record = defaultSetupRecord();
    // Each row gets 1,000,000 plus its own index, so a printed value names its row: " 1000076" is
    // row 76 and " 1000057" is row 57, and all are large enough that grouping would show.
    for (int row = 0; row <= LastParam; ++row) record.ParamValue[row] = 1'000'000 + row;
    const ReportContent content = reportOf(record);

    EXPECT_EQ(valueOf(content, "1. Total Good Cans:").text, "<1000012>");
    EXPECT_EQ(valueOf(content, "2. Total Rejects:").text, "<1000013>");
    EXPECT_EQ(valueOf(content, "  2. Destination PLC Node Number:").text, " 1000076");
    EXPECT_EQ(valueOf(content, "  1. PMT Input:").text, " 1000057");
    int grouped = 0;
    for (const auto& step : content.steps) {
        // The comparison adds 1 for each text carrying the grouping marker.
        for (const auto& text : step.texts) grouped += text.text.find('<') != std::string::npos;
    }
    // Twenty-eight grouped texts: two shifts, each with two totals and twelve pockets; any other
    // value printed through the grouping would raise the count.
    EXPECT_EQ(grouped, 2 * (2 + 12));
}

// Pockets 1-6 in the left column and 7-12 beside them, current shift from row 14, last
// shift from row 28.
TEST(ReportContent, PocketLinesPairPocketsOneToSixWithSevenToTwelve) {
    SetupRecord record = defaultSetupRecord();
    // Rows 14 to 39 hold their own index, so each pocket text shows the row it was read from.
    for (int row = 14; row <= 39; ++row) record.ParamValue[row] = row;
    const ReportContent content = reportOf(record);

    std::vector<std::vector<ReportText>> pocketLines;
    for (const auto& step : content.steps) {
        // Pocket lines are the only two-text lines whose second text is placed from the left
        // rather than right-aligned.
        if (step.texts.size() == 2 && !step.texts[1].rightAligned)
            pocketLines.push_back(step.texts);
    }
    ASSERT_EQ(pocketLines.size(), 12u);
    // Pocket n of the current shift reads row 13 + n, and the right column is six rows further on:
    // pocket 1 is row 14 at x 1.25, pocket 7 is row 20 at x 3.25.
    EXPECT_EQ(pocketLines[0], (std::vector<ReportText>{{"01: <14>", 1.25}, {"07: <20>", 3.25}}));
    EXPECT_EQ(pocketLines[3], (std::vector<ReportText>{{"04: <17>", 1.25}, {"10: <23>", 3.25}}));
    EXPECT_EQ(pocketLines[5], (std::vector<ReportText>{{"06: <19>", 1.25}, {"12: <25>", 3.25}}));
    // The last shift's six lines follow, starting at row 28 for pocket 1.
    EXPECT_EQ(pocketLines[6], (std::vector<ReportText>{{"01: <28>", 1.25}, {"07: <34>", 3.25}}));
    EXPECT_EQ(pocketLines[11], (std::vector<ReportText>{{"06: <33>", 1.25}, {"12: <39>", 3.25}}));
}

// The outline of both parts: each begun with the page header and its title, sections kept
// together by their line counts, each part ended by a blank line and the footer.
TEST(ReportContent, EachPartStartsAPageAndKeepsItsSectionsTogether) {
    const ReportContent content = reportOf(defaultSetupRecord());
    std::vector<std::string> outline;
    for (const auto& step : content.steps) {
        // Reduces the steps to an outline: headers, EnsureRoom with its line count, page ends,
        // part titles, and each heading cut to its letter.
        switch (step.kind) {
            case Kind::PageHeader:
                outline.push_back("header");
                break;
            case Kind::EnsureRoom:
                outline.push_back("room " + std::to_string(step.lines));
                break;
            case Kind::EndPage:
                outline.push_back("end");
                break;
            case Kind::Line:
                if (step.font == ReportFont::PartTitle && !step.texts.empty()) {
                    outline.push_back(step.texts[0].text);
                } else if (step.font == ReportFont::Heading) {
                    EXPECT_EQ(step.texts.at(0).x, 0.75);
                    outline.push_back(step.texts[0].text.substr(0, 2));
                }
                break;
        }
    }
    // Each EnsureRoom comes before the heading of the section it keeps together, with the number
    // of lines that section needs; the first section of a part follows its title with no such
    // step, and the last one is followed by the part's end.
    EXPECT_EQ(outline, (std::vector<std::string>{"header", "Set-up Parameters",
                                                 "A.",     "room 5",
                                                 "B.",     "room 2",
                                                 "C.",     "room 3",
                                                 "D.",     "room 21",
                                                 "E.",     "end",
                                                 "header", "Data Collection Counts",
                                                 "A.",     "room 10",
                                                 "B.",     "room 9",
                                                 "C.",     "room 9",
                                                 "D.",     "end"}));
    // A blank line before every kept-together section and before each footer.
    for (std::size_t i = 1; i < content.steps.size(); ++i) {
        const Kind kind = content.steps[i].kind;
        // Only the steps that start a kept-together section or end a page are checked here.
        if (kind != Kind::EnsureRoom && kind != Kind::EndPage) continue;
        EXPECT_EQ(content.steps[i - 1].kind, Kind::Line);
        // The blank line is a Line step with no texts.
        EXPECT_TRUE(content.steps[i - 1].texts.empty());
    }
}

// A record from an older file may lack rows; they print as 0 and nothing is read past them.
TEST(ReportContent, RowsTheRecordLacksPrintAsZero) {
    // With 50 rows kept, rows 0 to 49 still print their values, while rows 50, 55 and 77 are past
    // the end and read as 0: row 50 at 0 still shows Enabled, and the gain and file number both
    // show " 0".
    SetupRecord record = defaultSetupRecord();
    record.ParamAddress.resize(50);
    record.ParamValue.resize(50);
    const ReportContent content = reportOf(record);
    EXPECT_EQ(valueOf(content, "  3. Desired Good Can PMT Value: ").text, " 30");
    EXPECT_EQ(valueOf(content, "  1. Automatic Gain Calibration Mode:").text, "Enabled");
    EXPECT_EQ(valueOf(content, "  1. PMT Gain (Voltage 0-1200V):").text, " 0");
    EXPECT_EQ(valueOf(content, "  3. Destination PLC Starting File Number:").text, " 0");
}

}  // namespace
}  // namespace varnox::core
