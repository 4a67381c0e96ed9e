#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "JournalFile.h"
#include "SetupRecord.h"

namespace varnox::core {

// The printed report of a set-up record, as a list of steps for a renderer to draw: every
// text with its font and position, and where pages are begun, kept together and ended.
// Positions are inches from the left edge of the printable area.

// The left margin of every page.
inline constexpr double ReportMargin = 0.5;

enum class ReportFont {
    PageTitle,  // 12 bold
    PartTitle,  // 14 bold
    Heading,    // 14 bold
    Item,       // 12
    Footer,     // 10
};

// One text on a line: its left edge at `x`, or, when right-aligned, its right edge there.
struct ReportText {
    std::string text;
    double x = 0;
    bool rightAligned = false;

    bool operator==(const ReportText&) const = default;
};

struct ReportStep {
    enum class Kind {
        PageHeader,  // the title line and its rule on a page just begun
        Line,        // the texts of one line in `font`, then the next line; none is an empty line
        EnsureRoom,  // keep the next `lines` lines together: a new page when they do not fit
        EndPage,     // the footer; the next page begins when something is drawn on it
    };
    Kind kind = Kind::Line;
    ReportFont font = ReportFont::Item;
    std::vector<ReportText> texts;
    int lines = 0;

    bool operator==(const ReportStep&) const = default;
};

struct ReportContent {
    std::string title;  // "VARNOX Report: " and the caption
    std::vector<ReportStep> steps;
};

// The value with the region's digit grouping and no decimals (1,234,567).
using DigitGrouping = std::function<std::string(std::int64_t)>;

// Both parts of the report, "Set-up Parameters" and "Data Collection Counts", of `record`.
// `caption` is the file part of the main window's caption ("[unnamed]"). Shift totals and
// pocket counts are grouped by `grouping`; every other value is printed as its number text.
// Rows the record lacks print as 0.
ReportContent reportContent(const SetupRecord& record, const std::string& caption,
                            const DigitGrouping& grouping);

// Adds the part "Change Journal" on pages of its own: each entry as its time and source,
// then what was written where, old value to new, and how it ended; a line saying so when
// there are none.
void appendJournalPart(ReportContent& content, const std::vector<JournalEntry>& entries);

}  // namespace varnox::core
