// Serial devices as a technician tells them apart, and their stable names.
#include "qtcore/SerialDevices.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace varnox::testing {
namespace {

namespace fs = std::filesystem;

TEST(SerialDevices, DescribeSaysWhatTheSystemKnowsAndLeavesOutTheRest) {
    qtcore::SerialDevice adapter;
    adapter.systemPath = "/dev/ttyUSB0";
    // With only systemPath set, describe gives the path alone, with no colon.
    EXPECT_EQ(qtcore::describe(adapter), "/dev/ttyUSB0");

    adapter.description = "FT232R USB UART";
    adapter.manufacturer = "FTDI";
    adapter.vendorId = 0x0403;
    adapter.productId = 0x6001;
    adapter.serialNumber = "A10KQ3ZB";
    // After the colon the known fields follow in a fixed order: description, manufacturer, vendor
    // and product ids as four-digit hex joined by a colon, then the serial number.
    EXPECT_EQ(qtcore::describe(adapter),
              "/dev/ttyUSB0: FT232R USB UART, FTDI, 0403:6001, serial A10KQ3ZB");

    adapter.description.clear();
    adapter.productId.reset();
    // Without a productId the whole id pair is left out, even though vendorId is still set.
    EXPECT_EQ(qtcore::describe(adapter), "/dev/ttyUSB0: FTDI, serial A10KQ3ZB");
}

TEST(SerialDevices, StableNameIsTheByIdLinkToTheSameDevice) {
    TempFolder folder;
    const fs::path byId = folder.path() / "by-id";
    fs::create_directories(byId);
    const fs::path device0 = folder.write("ttyUSB0", "");
    const fs::path device1 = folder.write("ttyUSB1", "");
    // Both links are relative to the by-id folder, and each points to a different device.
    fs::create_symlink("../ttyUSB1", byId / "usb-Prolific_PL2303-if00-port0");
    fs::create_symlink("../ttyUSB0", byId / "usb-FTDI_FT232R_A10KQ3ZB-if00-port0");

    // Each device is matched to the link that resolves to it, whichever order the links were made
    // in.
    EXPECT_EQ(qtcore::stableDevicePath(device0, byId),
              byId / "usb-FTDI_FT232R_A10KQ3ZB-if00-port0");
    EXPECT_EQ(qtcore::stableDevicePath(device1, byId), byId / "usb-Prolific_PL2303-if00-port0");
    // A pseudo-terminal, or a machine without the folder, keeps the name it was given.
    EXPECT_EQ(qtcore::stableDevicePath("/dev/pts/4", byId), "/dev/pts/4");
    // If the by-id folder does not exist, the device path comes back unchanged.
    EXPECT_EQ(qtcore::stableDevicePath(device0, folder.path() / "none"), device0);
}

}  // namespace
}  // namespace varnox::testing
