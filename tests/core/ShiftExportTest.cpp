/*
 * Checks the shift export. shiftExportText turns rows 12 to 39 of a setup record into a fixed
 * 40-line CR LF text, headed by a file name and a date. writeShiftExport writes that text to a
 * file and returns a message when the write fails, leaving any earlier file in place.
 */
#include <gtest/gtest.h>

#include "core/ShiftExport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace varnox::core {
namespace {

// The file the tools reading it expect, byte for byte: 40 lines ended by CR LF.
TEST(ShiftExport, WritesTheFortyLinesOfTheShiftCounts) {
    SetupRecord record = defaultSetupRecord();
    // Setting each row to row × 10 shows where every printed value comes from; for example 120 is
    // row 12. Row 13's −5 shows a negative value printed without the leading space, and row 39
    // shows zero.
    for (int row = 12; row <= 39; ++row) record.ParamValue[row] = row * 10;
    record.ParamValue[13] = -5;
    record.ParamValue[39] = 0;

    const std::string expected =
        "line3.sdt\r\nDate: 13/12/2026 10:00:00\r\n \r\n"
        "Current Shift Data:\r\n(Good Cans, Total Rejects)\r\n 120\r\n-5\r\n \r\n"
        "Current Shift Rejects Per Pocket:\r\n"
        " 140\r\n 150\r\n 160\r\n 170\r\n 180\r\n 190\r\n 200\r\n 210\r\n 220\r\n 230\r\n 240\r\n"
        " 250\r\n \r\n"
        "Last Shift Data:\r\n(Good Can, Total Rejects)\r\n 260\r\n 270\r\n \r\n"
        "Last Shift Trips per Spindle\r\n"
        " 280\r\n 290\r\n 300\r\n 310\r\n 320\r\n 330\r\n 340\r\n 350\r\n 360\r\n 370\r\n 380\r\n"
        " 0\r\n";
    // Non-negative values are printed with a leading space, and a line holding only a space
    // separates each block.
    const std::string text = shiftExportText(record, "line3.sdt", "13/12/2026 10:00:00");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
}

TEST(ShiftExport, AnUntitledRecordWithoutDateStillHasItsHeadingLines) {
    // An empty name becomes "untitled" and an empty date leaves "Date: " bare. With all defaults
    // zero in these rows, no '-' appears.
    const std::string text = shiftExportText(defaultSetupRecord(), "", "");
    EXPECT_EQ(text.substr(0, 18), "untitled\r\nDate: \r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 40);
    EXPECT_EQ(text.find("-"), std::string::npos);
}

TEST(ShiftExport, AFileThatCannotBeWrittenIsReportedAndAnOldOneKept) {
    testing::TempFolder folder;
    const auto file = folder.write("shift.txt", "old export");
    {
        // The disk fills up halfway through the export.
        testing::FileSizeLimit full(20);
        // The 20-byte limit makes the write fail partway through. The result is an optional
        // message, set and non-empty on failure.
        const auto failure = writeShiftExport(file, defaultSetupRecord(), "a.sdt", "now");
        ASSERT_TRUE(failure);
        EXPECT_FALSE(failure->empty());
    }
    // The failed export leaves the earlier contents untouched.
    EXPECT_EQ(testing::readFile(file), "old export");

    // Without the limit the same write succeeds and returns no message.
    EXPECT_FALSE(writeShiftExport(file, defaultSetupRecord(), "a.sdt", "now"));
    EXPECT_EQ(testing::readFile(file).substr(0, 7), "a.sdt\r\n");

    // A path inside a folder that does not exist is also reported as a failure.
    const auto failure =
        writeShiftExport(folder.path() / "gone" / "shift.txt", defaultSetupRecord(), "", "");
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->empty());
}

}  // namespace
}  // namespace varnox::core
