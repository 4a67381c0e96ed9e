// Reading only regular files, bounded; writing files whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "link/FileAccess.h"
#include "tests/support/TempFolder.h"

namespace varnox::testing {
namespace {

using Status = link::FileContent::Status;
namespace fs = std::filesystem;

// Counts the entries in a folder, used to show that a write left no temporary file behind.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(FileAccess, ReadsRegularFilesUpToTheLimitAndRefusesTheRest) {
    TempFolder folder;
    const auto file = folder.write("a.txt", "0123456789");
    // A FIFO is neither a regular file nor a folder, so the reader must refuse it by kind.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);

    // A limit equal to the size reads everything and reports no truncation. A limit of 4 keeps the
    // first four bytes and sets truncated.
    const auto whole = link::readRegularFile(file, 10);
    EXPECT_TRUE(whole.read());
    EXPECT_EQ(whole.bytes, "0123456789");
    EXPECT_FALSE(whole.truncated);

    const auto cut = link::readRegularFile(file, 4);
    EXPECT_EQ(cut.bytes, "0123");
    EXPECT_TRUE(cut.truncated);

    EXPECT_EQ(link::readRegularFile(folder.path() / "none", 10).status, Status::Missing);
    EXPECT_EQ(link::readRegularFile(folder.path() / "fifo", 10).status, Status::NotAFile);
    EXPECT_EQ(link::readRegularFile(folder.path(), 10).status, Status::NotAFile);
}

TEST(FileAccess, WholeWriteKeepsPermissionsFollowsLinksAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const auto target = folder.write("settings.cfg", "old");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, folder.path() / "link.cfg");

    // An empty result means success. A failure carries a description.
    ASSERT_FALSE(link::writeFileWhole(folder.path() / "link.cfg", "new"));

    // The new content reaches the symlink's target, and the link stays a link.
    EXPECT_EQ(readFile(target), "new");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.cfg")) << "the link was replaced";
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The target keeps its 0640 mode after being replaced.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Only the target and the link remain, so the temporary file was removed.
    EXPECT_EQ(entriesIn(folder.path()), 2u);
}

TEST(FileAccess, FailedWholeWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempFolder folder;
    // A folder where the file should be: the rename over it fails.
    fs::create_directory(folder.path() / "busy.cfg");

    // Renaming onto a directory fails, so the write must report a failure.
    const auto failure = link::writeFileWhole(folder.path() / "busy.cfg", "new");

    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->description.empty());
    EXPECT_TRUE(fs::is_directory(folder.path() / "busy.cfg"));
    // Only the directory is left, which shows that the temporary file was removed on failure too.
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

}  // namespace
}  // namespace varnox::testing
