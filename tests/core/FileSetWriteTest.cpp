// Files that belong together, written together.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/FileSetWrite.h"
#include "tests/support/TempFolder.h"

namespace varnox::testing {
namespace {

namespace fs = std::filesystem;

// Counts the direct entries of a folder, to show no staged temporary file remains.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Members are set up in declaration order, so folder exists before a and c are written. b is only
// a path, for a file that does not exist yet. After SetUp the folder holds a.txt, c.txt and
// c-link.
class FileSetWriteTest : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path a = folder.write("a.txt", "old a");
    fs::path b = folder.path() / "b.txt";  // new
    fs::path c = folder.write("c.txt", "old c");

    void SetUp() override { fs::create_symlink("c.txt", folder.path() / "c-link"); }
};

TEST_F(FileSetWriteTest, FilesAreReplacedOnlyOnceEveryOneIsWritten) {
    core::FileSetWrite set;
    // Staging writes nothing visible: a keeps its old text and b does not appear.
    EXPECT_FALSE(set.stage(a, "new a"));
    EXPECT_FALSE(set.stage(b, "new b"));
    EXPECT_FALSE(set.stage(folder.path() / "c-link", "new c"));
    EXPECT_EQ(readFile(a), "old a");
    EXPECT_FALSE(fs::exists(b));

    EXPECT_FALSE(set.commit());

    EXPECT_EQ(readFile(a), "new a");
    EXPECT_EQ(readFile(b), "new b");
    EXPECT_EQ(readFile(c), "new c");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "c-link"));
    // replaced lists the names in the order they were staged. The link's own name is listed, not
    // c.txt.
    EXPECT_EQ(set.replaced(), (std::vector<fs::path>{a, b, folder.path() / "c-link"}));
    // Four entries remain, a, b, c and c-link, so no staged file is left.
    EXPECT_EQ(entriesIn(folder.path()), 4u);
}

// Only a regular file or a new one may be replaced as part of a set; a file named twice would
// take the last one's bytes only. What was staged before is removed, nothing changes.
TEST_F(FileSetWriteTest, WhatCannotBeReplacedIsRefusedBeforeAnythingChanges) {
    fs::create_directory(folder.path() / "folder");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", folder.path() / "null-link");
    // The refused names are a folder, a FIFO, a link to a device, and c-link. c-link is refused
    // because c is already staged under its real name.
    for (const char* refused : {"folder", "fifo", "null-link", "c-link"}) {
        SCOPED_TRACE(refused);
        {
            core::FileSetWrite set;
            EXPECT_FALSE(set.stage(a, "new a"));
            EXPECT_FALSE(set.stage(c, "new c"));
            const auto failure = set.stage(folder.path() / refused, "new");
            ASSERT_TRUE(failure);
            EXPECT_NE(failure->errorNumber, 0);
        }
        EXPECT_EQ(readFile(a), "old a");
        EXPECT_EQ(readFile(c), "old c");
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        // Six entries: a, c, c-link, folder, fifo and null-link.
        EXPECT_EQ(entriesIn(folder.path()), 6u) << "a temporary file was left";
    }
}

TEST_F(FileSetWriteTest, RenameFailingPartwaySaysWhichFilesWereReplaced) {
    core::FileSetWrite set;
    ASSERT_FALSE(set.stage(a, "new a"));
    ASSERT_FALSE(set.stage(b, "new b"));
    ASSERT_FALSE(set.stage(c, "new c"));
    // Something takes the second name between the writing and the renaming.
    fs::create_directories(b / "in use");

    const auto failure = set.commit();

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->file, b);
    EXPECT_NE(failure->error.errorNumber, 0);
    // The commit stops at b. a is already replaced, and c is never reached, so it keeps its old
    // text.
    EXPECT_EQ(set.replaced(), std::vector<fs::path>{a});
    EXPECT_EQ(readFile(a), "new a");
    EXPECT_EQ(readFile(c), "old c");
    // The four entries are a, the folder at b, c and c-link. The staged files for b and c were
    // removed.
    EXPECT_EQ(entriesIn(folder.path()), 4u) << "a temporary file was left";
}

}  // namespace
}  // namespace varnox::testing
