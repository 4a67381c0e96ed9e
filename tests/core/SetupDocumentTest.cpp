/*
 * Checks SetupDocument, which keeps a current, a saved and an opened SetupRecord along with a path
 * and a title, and tells each observer what kind of change hit the current record. Edits, uploads
 * and New change the current record directly; opening a file only fills the opened record and
 * returns a version verdict, after which acceptOpened or declineOpened decides what becomes
 * current. Saving writes through SetupFile and makes the current record the saved one. Each test
 * starts the document in its own temporary folder and records every notice in call order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/SetupDocument.h"
#include "core/SetupFile.h"
#include "tests/support/TempFolder.h"

namespace varnox::core {
namespace {

using Verdict = SetupDocument::OpenResult::Verdict;

// A document that records every change notice, in a fresh folder.
struct SetupDocumentTest : ::testing::Test {
    SetupDocumentTest() {
        document.startIn(folder.path());
        // The observer is added after startIn, so notices holds only the changes the test itself
        // makes.
        document.addObserver([this](SetupChange change) { notices.push_back(change); });
    }

    // Encodes the record exactly as a saved file would hold it and returns the new file's path.
    std::filesystem::path writeSetup(const std::string& name, const SetupRecord& record) {
        return folder.write(name, SetupFile::encode(record));
    }

    testing::TempFolder folder;
    SetupDocument document;
    std::vector<SetupChange> notices;
};

// A record as an older build would save it: a different version tag, only 40 rows, and row 12 set
// to 5000 so it can be recognised after it is opened.
SetupRecord olderRecord() {
    SetupRecord record = defaultSetupRecord();
    record.VersionTag = "VARNOX_R1.1.0";
    record.ParamAddress.resize(40);
    record.ParamValue.resize(40);
    record.ParamValue[12] = 5000;
    return record;
}

TEST_F(SetupDocumentTest, StartsUntitledOnTheDefaultsInTheFolder) {
    EXPECT_EQ(document.CurrentSetup(), defaultSetupRecord());
    EXPECT_EQ(document.SavedSetup(), defaultSetupRecord());
    EXPECT_TRUE(document.SetupUntitled());
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.caption(), "[unnamed]");
    EXPECT_EQ(document.path(), folder.path() / "*.sdt");
}

// Each edit is announced once and counts as unsaved; an edit outside the record is neither.
TEST_F(SetupDocumentTest, EveryEditIsAnnouncedOnce) {
    document.setParameter(54, 90);
    document.setSetpoint(9, 200);
    // Channel 3's OFF setpoint lands at Setpoint[3 + 8], which is 11.
    document.setChannelSetpoints(3, {100, 250});
    document.setPlsOffset(17);
    EXPECT_EQ(notices, std::vector<SetupChange>(4, SetupChange::Edited));
    const SetupRecord& record = document.CurrentSetup();
    EXPECT_EQ(record.ParamValue[54], 90);
    EXPECT_EQ(record.Setpoint[9], 200);
    EXPECT_EQ(record.Setpoint[3], 100);
    EXPECT_EQ(record.Setpoint[11], 250);
    EXPECT_EQ(record.PlsOffset, 17);
    EXPECT_TRUE(document.isModified());

    notices.clear();
    // Every index here is one past its range (ParamCount rows, 16 setpoints, 8 channels) or
    // negative; such edits change nothing and send no notice.
    document.setParameter(ParamCount, 1);
    document.setSetpoint(16, 1);
    document.setChannelSetpoints(8, {1, 1});
    document.setAdvance(-1, 1);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SetupDocumentTest, UploadAndNewAreAnnouncedForWhatTheyAre) {
    SetupRecord uploaded = document.CurrentSetup();
    uploaded.ParamValue[13] = 77;
    // An upload replaces the current record and leaves it unsaved, because the saved record is
    // still the defaults.
    document.takeUpload(uploaded);
    EXPECT_EQ(document.CurrentSetup().ParamValue[13], 77);
    EXPECT_TRUE(document.isModified());

    document.newSetup();
    // New is announced as a replacement and restores the defaults as both current and saved, so
    // nothing is modified.
    EXPECT_EQ(notices, (std::vector{SetupChange::Uploaded, SetupChange::Replaced}));
    EXPECT_EQ(document.CurrentSetup(), defaultSetupRecord());
    EXPECT_FALSE(document.isModified());
}

TEST_F(SetupDocumentTest, OpenGivesTheVersionVerdictAndTouchesOnlyTheOpenedRecord) {
    // An unsaved edit made before opening, to show that opening leaves the current record alone.
    document.setParameter(54, 90);
    notices.clear();
    const auto same = writeSetup("same.sdt", defaultSetupRecord());
    const auto older = writeSetup("older.sdt", olderRecord());

    // The verdict compares the file's tag with this build's: the defaults carry the same tag, the
    // older record does not.
    EXPECT_EQ(document.open(same).verdict, Verdict::SameVersion);
    EXPECT_EQ(document.open(older).verdict, Verdict::OtherVersion);
    EXPECT_EQ(document.OpenedSetup(), olderRecord());
    EXPECT_EQ(document.CurrentSetup().ParamValue[54], 90);
    EXPECT_TRUE(notices.empty());
}

TEST_F(SetupDocumentTest, DamagedOrMissingFileIsUnreadableAndSaysWhy) {
    const std::string whole = SetupFile::encode(defaultSetupRecord());
    // 700 bytes out of the 895 that the default record takes.
    const auto cut = folder.write("cut.sdt", whole.substr(0, 700));
    // A truncated file, a path that does not exist, and a folder.
    for (const auto& file : {cut, folder.path() / "missing.sdt", folder.path()}) {
        // Opening a good file first fills the opened record, so the check below shows that an
        // unreadable file empties it rather than leaving the last one behind.
        document.open(writeSetup("good.sdt", defaultSetupRecord()));
        const auto result = document.open(file);
        EXPECT_EQ(result.verdict, Verdict::Unreadable) << file;
        EXPECT_FALSE(result.error.empty()) << file;
        EXPECT_EQ(document.OpenedSetup(), SetupRecord{}) << file;
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(document.SetupUntitled());
}

// An older file keeps its rows where they were; the rest are empty. Its tag makes the
// record count as unsaved until it is saved with this build's tag.
TEST_F(SetupDocumentTest, AcceptedOlderFileIsWorkedOnUnderItsName) {
    const auto older = writeSetup("older.sdt", olderRecord());
    document.open(older);
    // Accepting gives the document the file's path and title, which the caption then shows in
    // brackets.
    document.acceptOpened(older, "older.sdt");

    EXPECT_EQ(notices, std::vector{SetupChange::Replaced});
    const SetupRecord& record = document.CurrentSetup();
    // Rows the older file lacked are added up to ParamCount, empty and 0, while the rows it had
    // stay at their indexes.
    ASSERT_EQ(record.ParamValue.size(), std::size_t(ParamCount));
    EXPECT_EQ(record.ParamValue[12], 5000);
    EXPECT_EQ(record.ParamValue[54], 0);
    EXPECT_EQ(record.ParamAddress[54], "");
    EXPECT_FALSE(document.SetupUntitled());
    EXPECT_EQ(document.caption(), "[older.sdt]");
    EXPECT_TRUE(document.isModified());

    std::string error;
    ASSERT_TRUE(document.save(error)) << error;
    EXPECT_FALSE(document.isModified());
    // Reading the file back straight after the save shows what was written, not what the document
    // holds.
    const auto saved = SetupFile::decode(testing::readFile(older));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, document.CurrentSetup());
    EXPECT_EQ(saved->VersionTag, ProgramVersionTag());
    EXPECT_EQ(notices.size(), 1u) << "saving changes nothing the windows show";
}

TEST_F(SetupDocumentTest, DeclinedFileLeavesEverythingButIsAnnounced) {
    document.open(writeSetup("older.sdt", olderRecord()));
    // Declining still notifies observers as a replacement, even though the current record stays
    // the defaults.
    document.declineOpened();
    EXPECT_EQ(notices, std::vector{SetupChange::Replaced});
    EXPECT_EQ(document.CurrentSetup(), defaultSetupRecord());
    EXPECT_TRUE(document.SetupUntitled());
}

// A save that cannot write leaves the name, the untitled state and the unsaved changes.
TEST_F(SetupDocumentTest, FailedSaveAsKeepsTheOldNameAndTheChanges) {
    document.setParameter(54, 90);
    std::string error;
    // The folder in the path does not exist, so the write fails before anything about the document
    // changes.
    EXPECT_FALSE(document.saveAs(folder.path() / "no such folder" / "a.sdt", "a.sdt", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(document.SetupUntitled());
    // An untitled document's path is the pattern in its start folder, and its title stays empty.
    EXPECT_EQ(document.path(), folder.path() / "*.sdt");
    EXPECT_EQ(document.title(), "");
    EXPECT_TRUE(document.isModified());

    const auto file = folder.path() / "a.sdt";
    ASSERT_TRUE(document.saveAs(file, "a.sdt", error)) << error;
    EXPECT_FALSE(document.SetupUntitled());
    EXPECT_EQ(document.path(), file);
    EXPECT_EQ(document.caption(), "[a.sdt]");
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(SetupFile::decode(testing::readFile(file)), document.CurrentSetup());
}

}  // namespace
}  // namespace varnox::core
