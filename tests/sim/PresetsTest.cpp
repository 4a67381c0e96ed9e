// Preset cell values given to varnox-board as --set options and preset files.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"

#include "../support/TempFolder.h"
#include "sim/Presets.h"

namespace varnox::sim {
namespace {

TEST(Presets, FileLinesFillTheirCellsSkippingBlanksAndComments) {
    Presets presets;
    // The lines mix CRLF and LF endings, leading spaces, spaces around '=', a trailing '#'
    // comment, a hex value and a last line with no newline; all of them must parse.
    const auto error = presets.addLines(
        "# machine at rest\r\n"
        "W100=1234\r\n"
        "\n"
        "   D1100 = 123456789   # a count\n"
        "F18=1\n"
        "B7=0x2A",
        "rest.txt");
    ASSERT_EQ(error, std::nullopt);

    BoardMemory memory;
    presets.applyTo(memory);
    EXPECT_EQ(memory.cell("W100"), 1234);
    EXPECT_EQ(memory.cell("D1100"), 123456789);
    // F18 sets bit 2 of byte 34, giving 0x04; the next test shows F16 is that byte's bit 0.
    EXPECT_EQ(memory.byte(34), 0x04);
    EXPECT_EQ(memory.byte(7), 0x2A);
}

TEST(Presets, LaterEntriesWinAndBitsAddToTheirByte) {
    Presets presets;
    ASSERT_EQ(presets.add("B34=240", "--set"), std::nullopt);
    // Entries apply in the order they were added, so the --set entry goes first and W0=2 overrides
    // W0=1.
    ASSERT_EQ(presets.addLines("F16=1\nB34.7=0\nW0=1\nW0=2\n", "p.txt"), std::nullopt);

    BoardMemory memory;
    presets.applyTo(memory);
    // 240 is 0b1111'0000; B34.7=0 clears bit 7 to give 0b0111'0000, then F16=1 sets bit 0.
    EXPECT_EQ(memory.byte(34), 0b0111'0001);
    EXPECT_EQ(memory.cell("W0"), 2);
}

struct BadLineCase {
    std::string text;
    std::string message;
};

class BadPresetLine : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(BadPresetLine, IsRefusedNamingFileLineAndProblemAndKeepsNothingOfTheFile) {
    Presets presets;
    const auto error = presets.addLines("B1=1\n# fine\n" + GetParam().text + "\nB2=2\n", "p.txt");
    EXPECT_EQ(error, "p.txt line 3: '" + GetParam().text + "': " + GetParam().message);
    // The valid B1=1 before the error is dropped too, so a bad file adds no entries at all.
    EXPECT_TRUE(presets.entries().empty());
}

// A bit cell such as F3 takes only 0 or 1, and a word cell refuses negatives.
INSTANTIATE_TEST_SUITE_P(
    Table, BadPresetLine,
    ::testing::Values(BadLineCase{"W100", "expected ADDR=VALUE"},
                      BadLineCase{"B70000=1", "not a board address"},
                      BadLineCase{"W100=12a", "the value is not a whole number"},
                      BadLineCase{"W100=", "the value is not a whole number"},
                      BadLineCase{"B1=256", "the value does not fit the cell"},
                      BadLineCase{"F3=2", "the value does not fit the cell"},
                      BadLineCase{"W2=-1", "the value does not fit the cell"}),
    [](const auto& info) { return caseName(info.param.text + " " + info.param.message); });

TEST(Presets, BadSetOptionNamesTheOption) {
    Presets presets;
    // A --set entry has no file or line, so its source label alone starts the message.
    EXPECT_EQ(presets.add("W9=x", "--set"), "--set: 'W9=x': the value is not a whole number");
    EXPECT_TRUE(presets.entries().empty());
}

TEST(Presets, FilesAreReadAndAMissingOneIsNamed) {
    testing::TempFolder folder;
    const auto file = folder.write("presets.txt", "W100=1234\n");
    Presets presets;
    ASSERT_EQ(presets.addFile(file), std::nullopt);
    ASSERT_EQ(presets.entries().size(), 1u);
    EXPECT_EQ(presets.entries()[0].value, 1234);

    const auto missing = folder.path() / "missing.txt";
    EXPECT_EQ(presets.addFile(missing), missing.string() + ": cannot be read");
}

}  // namespace
}  // namespace varnox::sim
