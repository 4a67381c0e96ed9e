// Reading only regular files, bounded; writing files whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/FileAccess.h"
#include "tests/support/TempFolder.h"

namespace varnox::testing {
namespace {

using Status = core::FileContent::Status;
namespace fs = std::filesystem;

// Counts the direct entries of a folder. The tests use it to show that no temporary file was left
// beside the target.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(FileAccess, ReadsRegularFilesUpToTheLimitAndRefusesTheRest) {
    TempFolder folder;
    const auto file = folder.write("a.txt", "0123456789");
    // A FIFO with no writer would block any reader that opens it. The test can finish only if
    // readRegularFile refuses it as NotAFile without opening it for reading.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);

    // A limit equal to the file's size of 10 reads the whole file and does not set truncated. A
    // limit of 4 returns the first four bytes and sets the flag.
    const auto whole = core::readRegularFile(file, 10);
    EXPECT_TRUE(whole.read());
    EXPECT_EQ(whole.bytes, "0123456789");
    EXPECT_FALSE(whole.truncated);

    const auto cut = core::readRegularFile(file, 4);
    EXPECT_EQ(cut.bytes, "0123");
    EXPECT_TRUE(cut.truncated);

    EXPECT_EQ(core::readRegularFile(folder.path() / "none", 10).status, Status::Missing);
    EXPECT_EQ(core::readRegularFile(folder.path() / "fifo", 10).status, Status::NotAFile);
    // A folder is also NotAFile rather than Missing.
    EXPECT_EQ(core::readRegularFile(folder.path(), 10).status, Status::NotAFile);
}

TEST(FileAccess, WholeWriteKeepsPermissionsFollowsLinksAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const auto target = folder.write("settings.cfg", "old");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, folder.path() / "link.cfg");

    // writeFileWhole returns an optional failure that is empty on success. Hence ASSERT_FALSE.
    ASSERT_FALSE(core::writeFileWhole(folder.path() / "link.cfg", "new"));

    EXPECT_EQ(readFile(target), "new");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.cfg")) << "the link was replaced";
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Two entries remain, settings.cfg and link.cfg, so nothing temporary is left.
    EXPECT_EQ(entriesIn(folder.path()), 2u);
}

TEST(FileAccess, WholeWriteFollowsAChainOfLinksToTheFileAtItsEnd) {
    TempFolder folder;
    fs::create_directory(folder.path() / "sub");
    const auto target = folder.write("sub/real.cfg", "old");
    // This relative target is resolved from the link's own folder, not the working directory.
    // Writing through second must follow second, then first, then sub/real.cfg.
    fs::create_symlink("sub/real.cfg", folder.path() / "first");  // relative to its folder
    fs::create_symlink(folder.path() / "first", folder.path() / "second");
    // Writing through this dangling link creates missing.cfg in sub, the link's folder, and leaves
    // the link in place.
    fs::create_symlink("missing.cfg", folder.path() / "sub" / "dangling");

    ASSERT_FALSE(core::writeFileWhole(folder.path() / "second", "new"));
    ASSERT_FALSE(core::writeFileWhole(folder.path() / "sub" / "dangling", "made"));

    EXPECT_EQ(readFile(target), "new");
    EXPECT_TRUE(fs::is_symlink(folder.path() / "first"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "second"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "sub" / "dangling"));
    EXPECT_EQ(readFile(folder.path() / "sub" / "missing.cfg"), "made");
    // The top folder holds sub, first and second. sub holds real.cfg, dangling and the new
    // missing.cfg.
    EXPECT_EQ(entriesIn(folder.path()), 3u);
    EXPECT_EQ(entriesIn(folder.path() / "sub"), 3u);
}

// A FIFO is written into, as a shell's redirection would; without a reader the write is
// refused at once rather than waiting for one.
TEST(FileAccess, WholeWriteGoesStraightIntoAFifo) {
    TempFolder folder;
    const auto fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, folder.path() / "link");

    // With no reader, the failure carries a nonzero errno. The test would hang here if the write
    // waited.
    const auto noReader = core::writeFileWhole(fifo, "lost");
    ASSERT_TRUE(noReader);
    EXPECT_NE(noReader->errorNumber, 0);

    // O_NONBLOCK keeps this open from waiting for a writer, so the single-threaded test can go on
    // to write.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(core::writeFileWhole(folder.path() / "link", "line 1\r\n"));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 8);
    EXPECT_STREQ(got, "line 1\r\n");
    ::close(reader);

    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link"));
    EXPECT_EQ(entriesIn(folder.path()), 2u);
}

// /dev/null, named or behind a link, is written into and stays the device it is.
TEST(FileAccess, WholeWriteGoesStraightIntoACharacterDevice) {
    TempFolder folder;
    fs::create_symlink("/dev/null", folder.path() / "null-link");

    // Both the device name and the link to it are written through. The check below shows /dev/null
    // is still a character device afterwards.
    EXPECT_FALSE(core::writeFileWhole("/dev/null", "gone"));
    EXPECT_FALSE(core::writeFileWhole(folder.path() / "null-link", "gone"));

    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "null-link"));
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

// Standard output is "-"; a reader that has gone is a failed write, not the end of the
// program.
TEST(FileAccess, WholeWriteToDashIsStandardOutput) {
    // Redirects standard output to a pipe end for one call, then puts it back. The fflush keeps
    // earlier buffered output out of the pipe. dup saves the real standard output so it can be
    // restored.
    const auto toStandardOutput = [](int pipeEnd, std::string_view bytes) {
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(pipeEnd, STDOUT_FILENO);
        auto failure = core::writeFileWhole("-", bytes);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        return failure;
    };
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_FALSE(toStandardOutput(ends[1], "shift data\r\n"));
    char got[32] = {};
    // Twelve bytes are expected, the length of "shift data\r\n".
    EXPECT_EQ(::read(ends[0], got, sizeof got), 12);
    EXPECT_STREQ(got, "shift data\r\n");

    ::close(ends[0]);
    // The read end is closed, so this write has no reader. Such a write raises SIGPIPE by default.
    // Getting EPIPE back shows the signal did not end the test process.
    const auto noReader = toStandardOutput(ends[1], "lost");
    ::close(ends[1]);
    ASSERT_TRUE(noReader);
    EXPECT_EQ(noReader->errorNumber, EPIPE);
}

// A folder, also at the end of a link, or a loop of links is refused before anything is
// written: no temporary file is left.
TEST(FileAccess, WholeWriteRefusesAFolderOrALoopAndLeavesThemAsTheyWere) {
    // The folder starts with four entries: busy.cfg, to-folder, loop-a and loop-b. loop-b is not
    // written separately, since it is the same loop.
    TempFolder folder;
    fs::create_directory(folder.path() / "busy.cfg");
    fs::create_symlink(folder.path() / "busy.cfg", folder.path() / "to-folder");
    fs::create_symlink("loop-b", folder.path() / "loop-a");
    fs::create_symlink("loop-a", folder.path() / "loop-b");

    for (const char* name : {"busy.cfg", "to-folder", "loop-a"}) {
        SCOPED_TRACE(name);
        const auto failure = core::writeFileWhole(folder.path() / name, "new");
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->errorNumber, 0);
        EXPECT_FALSE(failure->description.empty());
    }
    EXPECT_TRUE(fs::is_directory(folder.path() / "busy.cfg"));
    // The folder must still be empty, so nothing was created inside it.
    EXPECT_TRUE(fs::is_empty(folder.path() / "busy.cfg"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "to-folder"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "loop-a"));
    EXPECT_EQ(entriesIn(folder.path()), 4u);
}

}  // namespace
}  // namespace varnox::testing
