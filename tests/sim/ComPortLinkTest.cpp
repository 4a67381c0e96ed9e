// The COM<n> link through which the PC program finds the board's device.
#include <gtest/gtest.h>

#include "../support/TempFolder.h"
#include "sim/ComPortLink.h"

namespace varnox::sim {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder. When create returns null, error holds the message it
// wrote.
class PortLink : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::string error;

    // Roots ComPortLink::create at the temporary folder, so the Support/ports tree and the COM<n>
    // link are made inside it and not in a real location.
    std::unique_ptr<ComPortLink> create(int port, const fs::path& device) {
        return ComPortLink::create(folder.path(), port, device, error);
    }
};

TEST_F(PortLink, CreatesTheFoldersAndPointsAtTheDevice) {
    const auto link = create(3, "/dev/pts/42");
    ASSERT_TRUE(link) << error;
    EXPECT_EQ(link->path(), folder.path() / "Support" / "ports" / "COM3");
    EXPECT_EQ(fs::read_symlink(link->path()), "/dev/pts/42");
}

// With "SUPPORT/Ports" already present, create puts COM3 there and makes no second "Support" tree,
// so folder names are matched without regard to case.
TEST_F(PortLink, ReusesFoldersSpeltInAnotherCase) {
    fs::create_directories(folder.path() / "SUPPORT" / "Ports");
    const auto link = create(3, "/dev/pts/42");
    ASSERT_TRUE(link) << error;
    EXPECT_EQ(link->path(), folder.path() / "SUPPORT" / "Ports" / "COM3");
    EXPECT_FALSE(fs::exists(folder.path() / "Support"));
}

// The old link is spelt "com3" in lower case. The final count of exactly one entry shows that the
// new COM3 replaced it instead of being added beside it.
TEST_F(PortLink, ReplacesAStaleLinkWhateverItsCase) {
    fs::create_directories(folder.path() / "Support" / "ports");
    fs::create_symlink("/dev/pts/gone", folder.path() / "Support" / "ports" / "com3");
    const auto link = create(3, "/dev/pts/42");
    ASSERT_TRUE(link) << error;
    EXPECT_EQ(fs::read_symlink(link->path()), "/dev/pts/42");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(link->path().parent_path()), fs::directory_iterator()),
        1);
}

// symlink_status is used so that a dangling link still counts as existing. In the second block the
// link is repointed before the object is destroyed, and the destructor leaves the new target in
// place.
TEST_F(PortLink, RemovesItsLinkOnDestructionUnlessSomeoneRepointedIt) {
    fs::path path;
    {
        const auto link = create(3, "/dev/pts/42");
        path = link->path();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    {
        const auto link = create(3, "/dev/pts/42");
        fs::remove(path);
        fs::create_symlink("/dev/pts/7", path);  // a second board took the port over
    }
    EXPECT_EQ(fs::read_symlink(path), "/dev/pts/7");
}

// A regular file where the link belongs makes create fail with an "is not a link" message. The
// file stays a regular file, with its contents untouched.
TEST_F(PortLink, LeavesAFileThatIsNotALinkAlone) {
    fs::create_directories(folder.path() / "Support" / "ports");
    const auto file = folder.write("Support/ports/COM3", "keep me");
    EXPECT_FALSE(create(3, "/dev/pts/42"));
    EXPECT_NE(error.find("is not a link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
}

}  // namespace
}  // namespace varnox::sim
