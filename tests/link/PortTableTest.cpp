// The port table: which device each port number stands for.
#include "link/PortTable.h"

#include <gtest/gtest.h>

#include "../support/TempFolder.h"

namespace varnox::testing {
namespace {

namespace fs = std::filesystem;

class PortTableTest : public ::testing::Test {
protected:
    TempFolder folder;
    // gtest builds the fixture again for every test, so each test gets its own TempFolder and a
    // table in its "ports" subfolder.
    link::PortTable table{folder.path() / "ports"};
};

TEST_F(PortTableTest, AnUnmappedPortIsThePlatformsOwn) {
    EXPECT_EQ(table.mappedDevice(3), std::nullopt);
    // With no mapping, port 3 falls back to the platform's name, /dev/ttyS2: here the serial index
    // is one less than the port number.
    EXPECT_EQ(table.device(3), "/dev/ttyS2");
    EXPECT_TRUE(table.entries().empty());
}

TEST_F(PortTableTest, MapsAndRemapsAPortInPlace) {
    // map returns an error code that is empty on success, which is why ASSERT_FALSE means the
    // mapping was made.
    ASSERT_FALSE(table.map(3, "/dev/ttyUSB0"));
    EXPECT_EQ(table.device(3), "/dev/ttyUSB0");
    ASSERT_FALSE(table.map(3, "/dev/serial/by-id/usb-FTDI-if00-port0"));
    EXPECT_EQ(table.device(3), "/dev/serial/by-id/usb-FTDI-if00-port0");
    // Remapping port 3 replaces its entry: the folder still holds one item after two maps.
    EXPECT_EQ(std::distance(fs::directory_iterator(table.folder()), fs::directory_iterator()), 1);
}

TEST_F(PortTableTest, ListsTheMappedPortsInOrderAndNothingElse) {
    ASSERT_FALSE(table.map(12, "/dev/pts/4"));
    ASSERT_FALSE(table.map(2, "/dev/ttyACM0"));
    // entries() skips these: "notes" and "COMx" carry no port number, and COM5 is a plain file
    // rather than a link.
    fs::create_symlink("/dev/null", table.folder() / "notes");
    fs::create_symlink("/dev/null", table.folder() / "COMx");
    writeFile(table.folder() / "COM5", "a file, not a mapping");
    // A link written by hand relative to the table's folder.
    fs::create_symlink("../dev/ttyUSB1", table.folder() / "com7");

    const auto entries = table.entries();
    ASSERT_EQ(entries.size(), 3U);
    // Entries come back sorted by port, 2, 7, 12, even though 12 was mapped first.
    EXPECT_EQ(entries[0].port, 2);
    EXPECT_EQ(entries[0].device, "/dev/ttyACM0");
    EXPECT_EQ(entries[1].port, 7);
    // A relative link target is joined to the table's folder as written, not resolved.
    EXPECT_EQ(entries[1].device, table.folder() / "../dev/ttyUSB1");
    EXPECT_EQ(entries[2].port, 12);
    // The plain file COM5 already holds port 5's name, so map refuses with file_exists.
    EXPECT_EQ(table.map(5, "/dev/ttyUSB0"), std::errc::file_exists);
}

}  // namespace
}  // namespace varnox::testing
