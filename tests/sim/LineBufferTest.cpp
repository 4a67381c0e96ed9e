// Command lines cut out of standard input, whatever sizes the reads come in.
#include <gtest/gtest.h>

#include <ostream>

#include "sim/LineBuffer.h"

namespace varnox::sim {

// Prints a too-long line as a marker, since its text is not kept.
void PrintTo(const LineBuffer::Line& line, std::ostream* out) {
    *out << (line.tooLong ? "(too long)" : "'" + line.text + "'");
}

namespace {

using Line = LineBuffer::Line;
using Lines = std::vector<Line>;

// The expected form of an overlong line: empty text, flagged too long.
const Line tooLong{{}, true};

struct CutCase {
    std::string name;
    std::vector<std::string> chunks;
    Lines lines;
    // What finish() should return for bytes left without a newline, or nothing.
    std::optional<Line> last;
};

class CutIntoLines : public ::testing::TestWithParam<CutCase> {};

// The lines are at most 8 bytes long here.
TEST_P(CutIntoLines, WholeLinesComeOutInOrderAndTheRestAtTheEnd) {
    // A capacity of 8: an 8-byte line fits, and a 9th byte before the newline makes the line too
    // long.
    LineBuffer buffer(8);
    Lines lines;
    for (const auto& chunk : GetParam().chunks) {
        const auto more = buffer.feed(chunk);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    EXPECT_EQ(lines, GetParam().lines);
    // finish() hands the leftover out once; a second call has nothing.
    EXPECT_EQ(buffer.finish(), GetParam().last);
    EXPECT_EQ(buffer.finish(), std::nullopt);
}

// In TooLongAcrossReadsReportedOnce the 9th byte arrives in the second read, and the report comes
// then. The rest up to the newline is dropped with no second report, and the unfinished "ok" is
// left for finish().
INSTANTIATE_TEST_SUITE_P(
    Table, CutIntoLines,
    ::testing::Values(
        CutCase{"SeveralInOneRead", {"get W1\nhelp\n"}, {{"get W1"}, {"help"}}, {}},
        CutCase{"SplitAcrossReads", {"get", " W", "1\nhe", "lp\n"}, {{"get W1"}, {"help"}}, {}},
        CutCase{"EmptyLinesKept", {"\n", "\n"}, {{""}, {""}}, {}},
        CutCase{"ExactlyTheLongest", {"12345678\n"}, {{"12345678"}}, {}},
        CutCase{"OneByteTooLong", {"123456789\nhelp\n"}, {tooLong, {"help"}}, {}},
        CutCase{"TooLongAcrossReadsReportedOnce",
                {"12345", "6789", "abcdefgh", "ijk\nok"},
                {tooLong},
                Line{"ok"}},
        CutCase{"UnfinishedLastLine", {"help\nget W1"}, {{"help"}}, Line{"get W1"}},
        CutCase{"UnfinishedTooLongLineNotRepeated", {"123456789"}, {tooLong}, {}}),
    [](const auto& info) { return info.param.name; });

// The overflow is reported by the feed that brings the 9th byte. The line's remaining bytes
// produce nothing until the newline, after which lines come out as usual.
TEST(LineBuffer, ReportsALongLineAsItOverflowsNotWhenItEnds) {
    LineBuffer buffer(8);
    EXPECT_EQ(buffer.feed("12345678"), Lines{});
    EXPECT_EQ(buffer.feed("9"), Lines{tooLong});
    EXPECT_EQ(buffer.feed("still the same line"), Lines{});
    EXPECT_EQ(buffer.feed("\nnext\n"), Lines{{"next"}});
}

}  // namespace
}  // namespace varnox::sim
