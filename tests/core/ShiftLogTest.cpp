// The shift log: the CSV file every "Transfer Data" appends to, reading it back, and the
// closed shift read from the board.
#include <gtest/gtest.h>

#include "../support/LinkFixture.h"
#include "../support/TempFolder.h"
#include "core/ShiftLog.h"

namespace varnox {
namespace {

using core::ShiftRecord;
using testing::TempFolder;

// Every shift has 12 rejected cans, and pocket i rejects i, so each pocket's value can be told
// apart in the CSV line.
ShiftRecord shiftAt(const std::string& time, std::int64_t good) {
    ShiftRecord shift{time, good, 12, {}};
    for (int pocket = 0; pocket < ShiftRecord::pockets; ++pocket) {
        shift.pocketRejects[pocket] = pocket;
    }
    return shift;
}

TEST(ShiftLogFile, TheHeaderIsWrittenOnceAndEveryShiftIsAppended) {
    const TempFolder folder;
    // The folder does not exist yet; the first append has to create it along with the file.
    const auto file = core::ShiftLog::fileIn(folder.path() / "data" / "varnox");
    EXPECT_TRUE(core::ShiftLog(file).append(shiftAt("2026-12-13T06:00:00+01:00", 1000)));
    // A second ShiftLog on the same file stands for a restart: the file already exists, so the
    // header is not written again.
    core::ShiftLog restarted(file);
    EXPECT_TRUE(restarted.append(shiftAt("2026-12-13T14:00:00+01:00", 2000)));

    EXPECT_EQ(testing::readFile(file),
              "time,good,rejected,pocket1,pocket2,pocket3,pocket4,pocket5,pocket6,pocket7,"
              "pocket8,pocket9,pocket10,pocket11,pocket12\r\n"
              "2026-12-13T06:00:00+01:00,1000,12,0,1,2,3,4,5,6,7,8,9,10,11\r\n"
              "2026-12-13T14:00:00+01:00,2000,12,0,1,2,3,4,5,6,7,8,9,10,11\r\n");
    // Reading back gives the first shift equal to what was appended, and no damaged lines.
    const auto read = core::readShiftLog(file);
    ASSERT_EQ(read.shifts.size(), 2u);
    EXPECT_EQ(read.shifts[0], shiftAt("2026-12-13T06:00:00+01:00", 1000));
    EXPECT_EQ(read.shifts[1].goodCans, 2000);
    EXPECT_EQ(read.damagedLines, 0);
}

TEST(ShiftLogFile, DamagedLinesAreSkippedAndCountedAndTheRestIsRead) {
    const TempFolder folder;
    const std::string good = core::shiftLogLine(shiftAt("2026-12-13T06:00:00Z", 5));
    // One good line comes first, then a series of bad lines: too few fields, a non-number field, a
    // negative count, a time that cannot be read, an open quote, a 100,000-character line, an
    // empty line, the good line again and a last line cut off without its line end.
    const auto file = folder.write(
        "shifts.csv", std::string(core::shiftLogHeader) + "\r\n" + good +
                          "2026-12-13T06:00:00Z,1,2,3\r\n"                            // too few
                          "2026-12-13T06:00:00Z,1,2,3,4,5,6,7,8,9,10,11,12,13,x\r\n"  // no count
                          "2026-12-13T06:00:00Z,-1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\n"
                          "noon,1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\n"
                          "\"2026-12-13T06:00:00Z,1\r\n" +
                          std::string(100'000, '7') + "\r\n\r\n" + good +
                          "2026-12-13T14:00:00Z,1,2,3,4");  // a crash cut it off
    const auto read = core::readShiftLog(file);
    EXPECT_EQ(read.shifts.size(), 2u);
    EXPECT_EQ(read.damagedLines, 7);
    // Damaged lines do not make the read as a whole fail; error stays empty.
    EXPECT_TRUE(read.error.empty());

    // The line written after the cut one starts a line of its own: only the cut one is lost.
    core::ShiftLog(file).append(shiftAt("2026-12-13T22:00:00Z", 9));
    const auto after = core::readShiftLog(file);
    ASSERT_EQ(after.shifts.size(), 3u);
    EXPECT_EQ(after.shifts.back().goodCans, 9);
    EXPECT_EQ(after.damagedLines, 7);

    // A missing file reads as no shifts.
    EXPECT_TRUE(core::readShiftLog(folder.path() / "none.csv").shifts.empty());
}

TEST(ShiftLogFile, OnlyTheNewestShiftsAreKeptFromAnEndlessFile) {
    const TempFolder folder;
    std::string text;
    for (int good = 0; good < 8; ++good) {
        text += core::shiftLogLine(shiftAt("2026-12-13T06:00:00Z", good));
    }
    // With a limit of 3, only the last three of the eight lines are kept: good counts 5 to 7, and
    // olderLeftOut is 8 − 3 = 5. This file has no header line.
    const auto read = core::readShiftLog(folder.write("shifts.csv", text), 3);
    ASSERT_EQ(read.shifts.size(), 3u);
    EXPECT_EQ(read.olderLeftOut, 5u);
    EXPECT_EQ(read.shifts.front().goodCans, 5);
    EXPECT_EQ(read.shifts.back().goodCans, 7);
}

TEST(ShiftLogFile, ALogThatCannotBeWrittenIsReportedOnceAndTriedAgainLater) {
    const TempFolder folder;
    // A file where the log's folder should be.
    const auto blocker = folder.write("data", "not a folder");
    // The path runs through a regular file, so the log's folder cannot be created.
    core::ShiftLog log(core::ShiftLog::fileIn(blocker / "varnox"));
    std::vector<std::string> reports;
    log.onFailure([&](const std::string& reason) { reports.push_back(reason); });

    EXPECT_FALSE(log.append(shiftAt("2026-12-13T06:00:00Z", 1)));
    EXPECT_FALSE(log.append(shiftAt("2026-12-13T14:00:00Z", 2)));
    // Two failed appends produce one report. The callback text names the file and says the data
    // was transferred anyway.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("The shift log " + log.file().string() + " cannot be written"),
              std::string::npos)
        << reports[0];
    EXPECT_NE(reports[0].find("transferred all the same"), std::string::npos) << reports[0];

    std::filesystem::remove(blocker);
    // Once the blocking file is gone, the next append succeeds, so a failed log keeps trying on
    // later appends.
    EXPECT_TRUE(log.append(shiftAt("2026-12-13T22:00:00Z", 3)));
    EXPECT_EQ(core::readShiftLog(log.file()).shifts.size(), 1u);
}

TEST(ShiftLogFile, PocketTotalsAddUpTheShifts) {
    std::vector<ShiftRecord> shifts{shiftAt("2026-12-13T06:00:00Z", 1),
                                    shiftAt("2026-12-13T14:00:00Z", 1)};
    shifts[1].pocketRejects[11] = 100;
    // Totals are summed per pocket: pocket 5 gives 5 + 5 = 10, pocket 11 gives 11 + 100 = 111. An
    // empty list gives all zeros.
    const auto totals = core::pocketTotals(shifts);
    EXPECT_EQ(totals[0], 0);
    EXPECT_EQ(totals[5], 10);
    EXPECT_EQ(totals[11], 111);
    EXPECT_EQ(core::pocketTotals({}), (std::array<std::int64_t, ShiftRecord::pockets>{}));
}

// ---- the closed shift, read from the board -------------------------------------------------

class ClosedShift : public testing::LinkFixture {
protected:
    // The clock is fixed at one day's midnight, so the time logged for the closed shift is known
    // in advance.
    core::ShiftLog log{core::ShiftLog::fileIn(folder.path() / "data"), [] {
                           return core::JournalClock::time_point{
                               std::chrono::sys_days{std::chrono::year{2026} / 12 / 13}};
                       }};

    void SetUp() override {
        goOnline();
        // D1200 and D1204 hold the last shift's good and rejected counts, and W1208 + 2 × pocket
        // holds its pocket rejects. The current shift's W1108 cells are set to 9, so reading the
        // wrong block would show.
        board.memory().setCell("D1200", 1234567);
        board.memory().setCell("D1204", 4321);
        for (int pocket = 0; pocket < ShiftRecord::pockets; ++pocket) {
            board.memory().setCell("W" + std::to_string(1208 + 2 * pocket), 300 + pocket);
            board.memory().setCell("W" + std::to_string(1108 + 2 * pocket), 9);  // current shift
        }
    }
};

TEST_F(ClosedShift, TheLastShiftsCellsAreLoggedWithTheTime) {
    // logClosedShift reads the cells over the link and appends one line.
    ASSERT_TRUE(log.logClosedShift(rs));
    const auto read = core::readShiftLog(log.file());
    ASSERT_EQ(read.shifts.size(), 1u);
    const ShiftRecord& shift = read.shifts[0];
    // The logged time text parses back to the fixed clock's instant.
    EXPECT_EQ(core::parseJournalTime(shift.time),
              core::JournalInstant{std::chrono::sys_days{std::chrono::year{2026} / 12 / 13}});
    EXPECT_EQ(shift.goodCans, 1234567);
    EXPECT_EQ(shift.rejectedCans, 4321);
    EXPECT_EQ(shift.pocketRejects[0], 300);
    EXPECT_EQ(shift.pocketRejects[11], 311);
}

TEST_F(ClosedShift, AShiftThatCannotBeReadIsNotLogged) {
    // The board answers the first cells, then stops.
    board.faults().silentAfter = board.bytesReceived() + 30;
    prompter.answer(link::Answer::Cancel);  // the no-reply box
    EXPECT_FALSE(log.logClosedShift(rs));
    EXPECT_TRUE(rs.CommError);
    // A shift read only in part is not written; the log file is not even created.
    EXPECT_FALSE(std::filesystem::exists(log.file()));
}

}  // namespace
}  // namespace varnox
