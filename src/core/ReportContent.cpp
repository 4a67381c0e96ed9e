/*
 * Builds the printed report as a flat list of ReportSteps. ReportWriter reads one SetupRecord and
 * appends page headers, headed sections guarded by EnsureRoom, and lines with right-aligned values
 * to m_steps, which take() moves out after each part. reportContent() runs the set-up part and
 * then the counts part into one ReportContent. journalPart() builds the change journal on its own,
 * and appendJournalPart() adds it at the end. Values come from ParamValue rows or from named
 * record fields; shift figures go through the caller's grouping.
 */
#include "ReportContent.h"

#include "link/Numbers.h"

namespace varnox::core {
namespace {

// Left edges in inches, offset from ReportMargin: with its 0.5, a heading starts at 0.75, an item
// at 1.0 and a sub-line at 1.5.
constexpr double headingX = ReportMargin + 0.25;
constexpr double itemX = ReportMargin + 0.5;
constexpr double subLineX = ReportMargin + 1;
constexpr double leftPocketX = ReportMargin + 0.75;
constexpr double rightPocketX = ReportMargin + 2.75;
// Where the values of each part end.
constexpr double setupValueEdge = 5.5;
// Both edges are the right edges of right-aligned values, and unlike the left edges above they are
// not offset by the margin.
constexpr double countsValueEdge = 4;

// Raw gain 0-255 maps linearly onto 0-1200 V; see the conversion in setupParameters().
constexpr double maxGainVolts = 1200;
constexpr double maxRawGain = 255;

// A counts line: the ParamValue row to print and its label, already indented.
struct CountItem {
    int row;
    const char* label;
};

// Good-can items read rows 57 to 64 in order; the rejected-can items below read rows 65 to 74.
const CountItem goodCanItems[] = {
    {57, "  1. PMT Input:"},
    {58, "  2. Average PMT Input:"},
    {59, "  3. PMT Deviation Up (avg):"},
    {60, "  4. PMT Deviation Down (avg):"},
    {61, "  5. Deviation Count Up (# cans):"},
    {62, "  6. Deviation Count Down (# cans):"},
    {63, "  7. Up Peak Max (PMT input):"},
    {64, "  8. Down Peak Min (PMT input):"},
};

const CountItem rejectedCanItems[] = {
    {65, "  1. Average Reject Value:"},     {66, "  2. Number of Rejects (last 36 cans):"},
    {67, "  3. Last Reject Value:"},        {68, "  4. 2nd to Last Reject Value:"},
    {69, "  5. 3rd to Last Reject Value:"}, {70, "  6. 4th to Last Reject Value:"},
    {71, "  7. 5th to Last Reject Value:"}, {72, "  8. 6th to Last Reject Value:"},
    {73, "  9. 7th to Last Reject Value:"}, {74, "10. 8th to Last Reject Value:"},
};

// Appends the report's steps; values come from one record.
class ReportWriter {
public:
    ReportWriter(const SetupRecord& record, const DigitGrouping& grouping)
        : m_record(record), m_grouping(grouping) {}

    std::vector<ReportStep> setupParameters();
    std::vector<ReportStep> dataCollectionCounts();

private:
    // A file of an older version may hold fewer rows than the report reads.
    std::int64_t param(int row) const {
        // Negative rows and rows past the end give 0 instead of reading out of range, so a short
        // record prints zeros.
        const auto& values = m_record.ParamValue;
        return row >= 0 && static_cast<std::size_t>(row) < values.size() ? values[row] : 0;
    }
    std::string number(int row) const { return link::numberText(param(row)); }
    std::string grouped(int row) const { return m_grouping(param(row)); }
    // A mode below 1 reads as Enabled; 1 and above reads as Disabled.
    static const char* enabledText(std::int64_t mode) { return mode < 1 ? "Enabled" : "Disabled"; }

    void step(ReportStep::Kind kind) { m_steps.push_back({kind, ReportFont::Item, {}, 0}); }
    void line(ReportFont font, std::vector<ReportText> texts = {}) {
        m_steps.push_back({ReportStep::Kind::Line, font, std::move(texts), 0});
    }
    void partStart(const char* title, const char* firstHeading);
    void section(int lines, const char* heading);
    void item(const std::string& label, const std::string& value, double valueEdge) {
        // The label's left edge sits at itemX, and the value is right-aligned so that its right
        // edge meets valueEdge.
        line(ReportFont::Item, {{label, itemX}, {value, valueEdge, true}});
    }
    void setupItem(const std::string& label, const std::string& value) {
        item(label, value, setupValueEdge);
    }
    void plsSection();
    void shiftSection(const char* heading, int totalRow, int pocketRow);
    void partEnd() {
        line(ReportFont::Item);
        step(ReportStep::Kind::EndPage);
    }
    // Moving the vector out leaves m_steps empty, so the next part built on the same writer does
    // not repeat the first.
    std::vector<ReportStep> take() { return std::move(m_steps); }

    const SetupRecord& m_record;
    const DigitGrouping& m_grouping;
    std::vector<ReportStep> m_steps;
};

// Starts each part on a fresh page: the header step, the title, an empty title-font line as
// spacing, then the first heading, which gets no EnsureRoom of its own.
void ReportWriter::partStart(const char* title, const char* firstHeading) {
    step(ReportStep::Kind::PageHeader);
    line(ReportFont::PartTitle, {{title, ReportMargin}});
    line(ReportFont::PartTitle);
    line(ReportFont::Heading, {{firstHeading, headingX}});
}

// A blank line, then the heading with the lines that follow it kept on one page.
void ReportWriter::section(int lines, const char* heading) {
    line(ReportFont::Item);
    // The EnsureRoom comes after the blank line, so on a page break the blank stays on the old
    // page and the heading begins the new one.
    m_steps.push_back({ReportStep::Kind::EnsureRoom, ReportFont::Item, {}, lines});
    line(ReportFont::Heading, {{heading, headingX}});
}

std::vector<ReportStep> ReportWriter::setupParameters() {
    partStart("Set-up Parameters", "A. PMT Offset");
    setupItem("  1. Automatic Offset Mode: ", enabledText(param(45)));
    // The sign, then the number text with its leading blank: "+ 0".
    setupItem("  2. PMT Offset: ", (param(47) < 1 ? "+" : "-") + number(46));
    setupItem("  3. Desired Good Can PMT Value: ", number(48));
    setupItem("  4. Allowed Good Can Error: ", number(49));

    section(5, "B. Leaker Calibration");
    setupItem("  1. Automatic Gain Calibration Mode:", enabledText(param(50)));
    setupItem("  2. Calibrated Leaker PMT Value (Input Avg.):", number(51));
    setupItem("  3. Desired Calibrated Leaker PMT Value:", number(52));
    setupItem("  4. Calibrated Leaker Reject Error:", number(53));
    setupItem("  5. Leaker Reject Threshold:", number(54));

    // The gain is headed like section B.
    section(2, "C. Leaker Calibration");
    // The value is scaled before rounding: raw 128 gives 128 × 1200 / 255 = 602.35, printed as
    // 602, and raw 255 gives 1200.
    const double volts = static_cast<double>(param(55)) * maxGainVolts / maxRawGain;
    setupItem("  1. PMT Gain (Voltage 0-1200V):", link::numberText(link::roundHalfEven(volts)));
    setupItem("  2. PMT Input Sensitivity:", number(56));

    section(3, "D. DF1 Communication Set-up Parameters");
    // Any nonzero value in row 75 prints SLC-500; 0 prints PLC-5.
    setupItem("  1. Allen-Bradley PLC Type:", param(75) != 0 ? "SLC-500" : "PLC-5");
    setupItem("  2. Destination PLC Node Number:", number(76));
    setupItem("  3. Destination PLC Starting File Number:", number(77));

    plsSection();
    partEnd();
    return take();
}

void ReportWriter::plsSection() {
    section(21, "E. PLS Configuration & Channel Setpoints");
    line(ReportFont::Item);
    using link::numberText;
    setupItem("1. Number of PLS Channels: ", numberText(m_record.ChannelCount));
    setupItem("2. PLS Scale Factor: ", numberText(m_record.ScaleFactor));
    setupItem("3. PLS Program: ", numberText(m_record.PlsProgram));
    line(ReportFont::Item, {{"4. Speed Compensation (advance): ", itemX}});
    for (int c = 0; c < 8; ++c) {
        const std::string text =
            "CH0" + std::to_string(c) + " (msec):  " + numberText(m_record.Advance[c]);
        line(ReportFont::Item, {{text, subLineX}});
    }
    line(ReportFont::Item, {{"5. Channel Setpoints (ON - OFF): ", itemX}});
    for (int c = 0; c < 8; ++c) {
        // Setpoint[c] is the ON value and Setpoint[c + 8] the OFF value, so channel 3 prints
        // entries 3 and 11 as "CH03:  on  - off".
        const std::string text = "CH0" + std::to_string(c) + ":  " +
                                 numberText(m_record.Setpoint[c]) + "  - " +
                                 numberText(m_record.Setpoint[c + 8]);
        line(ReportFont::Item, {{text, subLineX}});
    }
}

std::vector<ReportStep> ReportWriter::dataCollectionCounts() {
    partStart("Data Collection Counts", "A. PMT Good Can Data");
    for (const auto& [row, label] : goodCanItems) item(label, number(row), countsValueEdge);
    section(10, "B. PMT Rejected Can Data");
    for (const auto& [row, label] : rejectedCanItems) item(label, number(row), countsValueEdge);
    // The current shift reads its totals from rows 12-13 and its pockets from rows 14-25; the last
    // shift reads rows 26-27 and 28-39.
    shiftSection("C. Current Shift Data", 12, 14);
    shiftSection("D. Last (previous) Shift Data", 26, 28);
    partEnd();
    return take();
}

// The shift's two totals and its pockets, 1-6 on the left and 7-12 beside them.
void ReportWriter::shiftSection(const char* heading, int totalRow, int pocketRow) {
    section(9, heading);
    item("1. Total Good Cans:", grouped(totalRow), countsValueEdge);
    item("2. Total Rejects:", grouped(totalRow + 1), countsValueEdge);
    line(ReportFont::Item, {{"3. Rejects Per Pocket:", itemX}});
    for (int p = 1; p <= 6; ++p) {
        // Only the right column can reach two digits: p 1-3 gives 07-09 and p 4-6 gives 10-12; the
        // left column is always 01-06.
        const std::string right = (p + 6 < 10 ? "0" : "") + std::to_string(p + 6) + ": ";
        line(ReportFont::Item,
             {{"0" + std::to_string(p) + ": " + grouped(pocketRow + p - 1), leftPocketX},
              {right + grouped(pocketRow + p + 5), rightPocketX}});
    }
}

// The journal part, one entry to two lines kept together.
std::vector<ReportStep> journalPart(const std::vector<JournalEntry>& entries) {
    std::vector<ReportStep> steps;
    const auto line = [&](std::vector<ReportText> texts, ReportFont font = ReportFont::Item) {
        steps.push_back({ReportStep::Kind::Line, font, std::move(texts), 0});
    };
    steps.push_back({ReportStep::Kind::PageHeader, ReportFont::Item, {}, 0});
    line({{"Change Journal", ReportMargin}}, ReportFont::PartTitle);
    line({}, ReportFont::PartTitle);
    line({{"A. Writes to the Board Since the Set-up Was Opened", headingX}}, ReportFont::Heading);
    // An empty journal still gets its own page, with a single "No writes." line.
    if (entries.empty()) line({{"No writes.", itemX}});
    for (const JournalEntry& entry : entries) {
        // Two lines are kept together per entry, so an entry's time line and its change line never
        // split across pages.
        steps.push_back({ReportStep::Kind::EnsureRoom, ReportFont::Item, {}, 2});
        line({{entry.time + "  " + entry.source, itemX}});
        // Without an old value only the new one shows: old 5 and new 7 give "5 -> 7  (" plus the
        // result and ")", while an empty old value gives "7  (" plus the result and ")".
        const std::string change = (entry.oldValue.empty() ? "" : entry.oldValue + " -> ") +
                                   entry.newValue + "  (" + entry.result + ")";
        line({{entry.parameter + ":  " + change, subLineX}});
    }
    line({});
    steps.push_back({ReportStep::Kind::EndPage, ReportFont::Item, {}, 0});
    return steps;
}

}  // namespace

// Appends after whatever `content` already holds, so calling it after reportContent() puts the
// journal last.
void appendJournalPart(ReportContent& content, const std::vector<JournalEntry>& entries) {
    const auto steps = journalPart(entries);
    content.steps.insert(content.steps.end(), steps.begin(), steps.end());
}

ReportContent reportContent(const SetupRecord& record, const std::string& caption,
                            const DigitGrouping& grouping) {
    ReportWriter writer(record, grouping);
    // The set-up part fills the first steps and the counts part is appended after it, each with
    // its own PageHeader and EndPage.
    ReportContent content{"VARNOX Report: " + caption, writer.setupParameters()};
    const auto counts = writer.dataCollectionCounts();
    content.steps.insert(content.steps.end(), counts.begin(), counts.end());
    return content;
}

}  // namespace varnox::core
