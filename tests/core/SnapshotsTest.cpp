// The board's values kept before each download: their names, their order and how many stay.
#include "core/Snapshots.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/SetupFile.h"
#include "tests/support/TempFolder.h"

namespace varnox::testing {
namespace {

using core::SnapshotGroup;

// Snapshots go to a "snapshots" subfolder, with a clock that returns now; tests change now between
// keeps.
class SnapshotsTest : public ::testing::Test {
protected:
    TempFolder folder;
    // std::tm counts months from 0 and years from 1900.
    std::tm now{
        .tm_sec = 5, .tm_min = 20, .tm_hour = 18, .tm_mday = 13, .tm_mon = 11, .tm_year = 126};
    core::Snapshots snapshots{folder.path() / "snapshots", [this] { return now; }};

    // A record is kept with row 12 set to mark, so the file can be identified when read back. The
    // file name is returned, or an empty path on failure.
    std::filesystem::path keep(SnapshotGroup group, std::int32_t mark = 0) {
        core::SetupRecord record = core::defaultSetupRecord();
        record.ParamValue[12] = mark;
        std::string error;
        const auto kept = snapshots.keep(group, record, error);
        EXPECT_TRUE(kept) << error;
        return kept ? kept->file.filename() : std::filesystem::path{};
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& snapshot : snapshots.list()) found.push_back(snapshot.file.filename());
        return found;
    }
};

TEST_F(SnapshotsTest, NamesCarryTimeAndGroupAndKeepTheirOrderWithinOneSecond) {
    EXPECT_EQ(keep(SnapshotGroup::Prog), "2026-12-13_18-20-05_prog.sdt");
    EXPECT_EQ(keep(SnapshotGroup::Cal), "2026-12-13_18-20-05_cal.sdt");
    // A second prog snapshot in the same second gets "b" after the seconds. This keeps names
    // unique and sorts it after the first.
    EXPECT_EQ(keep(SnapshotGroup::Prog), "2026-12-13_18-20-05b_prog.sdt");
    now.tm_sec = 6;
    EXPECT_EQ(keep(SnapshotGroup::Cal), "2026-12-13_18-20-06_cal.sdt");
    // Files that do not follow the name pattern, whether by extension or by unknown group, are
    // left out of the list.
    std::ofstream(folder.path() / "snapshots" / "notes.txt") << "not a snapshot";
    std::ofstream(folder.path() / "snapshots" / "2026-12-13_18-20-07_other.sdt") << "nor this";

    // The list is sorted by file name, so within one second cal comes before prog.
    EXPECT_EQ(names(), (std::vector<std::string>{
                           "2026-12-13_18-20-05_cal.sdt", "2026-12-13_18-20-05_prog.sdt",
                           "2026-12-13_18-20-05b_prog.sdt", "2026-12-13_18-20-06_cal.sdt"}));
    EXPECT_EQ(snapshots.latest(SnapshotGroup::Prog)->file.filename(),
              "2026-12-13_18-20-05b_prog.sdt");
    // The time shown omits the same-second suffix.
    EXPECT_EQ(snapshots.latest(SnapshotGroup::Prog)->time, "2026-12-13 18:20:05");
    EXPECT_EQ(snapshots.latest()->file.filename(), "2026-12-13_18-20-06_cal.sdt");
    // The limit switch travels in the PROG group's snapshots.
    EXPECT_EQ(snapshots.latest(SnapshotGroup::Pls)->file.filename(),
              "2026-12-13_18-20-05b_prog.sdt");
}

TEST_F(SnapshotsTest, AnEmptyOrMissingFolderHasNoLatest) {
    EXPECT_TRUE(snapshots.list().empty());
    EXPECT_FALSE(snapshots.latest());
    keep(SnapshotGroup::Cal);
    // With only a cal snapshot, neither Prog nor Pls has a latest, since Pls takes prog files.
    EXPECT_FALSE(snapshots.latest(SnapshotGroup::Prog));
    EXPECT_FALSE(snapshots.latest(SnapshotGroup::Pls));
}

TEST_F(SnapshotsTest, OnlyTheNewestFiftyAreKeptAndTheyHoldWhatWasGiven) {
    // 53 snapshots are kept one minute apart, alternating between groups. Only Snapshots::kept
    // remain, so the oldest three go and minute 3, an odd i and hence cal, comes first.
    for (int i = 0; i < 53; ++i) {
        now.tm_min = i;
        keep(i % 2 == 0 ? SnapshotGroup::Prog : SnapshotGroup::Cal, i);
    }
    const auto kept = snapshots.list();
    ASSERT_EQ(kept.size(), core::Snapshots::kept);
    EXPECT_EQ(kept.front().file.filename(), "2026-12-13_18-03-05_cal.sdt");
    std::string error;
    const auto newest = core::SetupFile::read(kept.back().file, error);
    ASSERT_TRUE(newest) << error;
    // The newest file is i = 52, and its row 12 reads back as 52.
    EXPECT_EQ(newest->ParamValue[12], 52);
}

TEST_F(SnapshotsTest, GroupNamesReadBackAsTheirGroup) {
    for (const SnapshotGroup group :
         {SnapshotGroup::Prog, SnapshotGroup::Cal, SnapshotGroup::Pls}) {
        EXPECT_EQ(core::parseSnapshotGroup(core::snapshotGroupName(group)), group);
    }
    // The upper-case "PROG" is not read as a group.
    EXPECT_FALSE(core::parseSnapshotGroup("PROG"));
}

}  // namespace
}  // namespace varnox::testing
