// The serial adapter on a real pseudo-terminal: the test holds the master side, as the board
// would, and a second handle on the device to see when bytes have reached it.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <array>
#include <chrono>

#include "../support/TempFolder.h"
#include "qtcore/QtSerialPort.h"

namespace varnox::qtcore {
namespace {

using namespace std::chrono_literals;

class PtySerialPort : public ::testing::Test {
protected:
    void SetUp() override {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(grantpt(m_master), 0);
        ASSERT_EQ(unlockpt(m_master), 0);
        const std::string device = ptsname(m_master);
        m_watch = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_watch, 0);
        port.setDeviceOverride(device);
        ASSERT_FALSE(port.open().has_value());
    }
    void TearDown() override {
        port.close();
        if (m_watch >= 0) ::close(m_watch);
        if (m_master >= 0) ::close(m_master);
    }
    // The board sends bytes; they have reached the device once a reader there could take them.
    void boardSends(std::initializer_list<std::uint8_t> bytes) {
        const std::vector<std::uint8_t> data(bytes);
        ASSERT_EQ(::write(m_master, data.data(), data.size()), ssize_t(data.size()));
        pollfd arrived{m_watch, POLLIN, 0};
        ASSERT_EQ(::poll(&arrived, 1, 5000), 1);
    }
    // What the PC wrote, as the board reads it.
    std::uint8_t boardReads() {
        pollfd ready{m_master, POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 5000), 1);
        std::uint8_t byte = 0;
        EXPECT_EQ(::read(m_master, &byte, 1), 1);
        return byte;
    }

    testing::TempFolder folder;
    QtSerialPort port{folder.path()};

private:
    int m_master = -1;
    int m_watch = -1;
};

// Bytes left waiting (a reply that came after its time-out) are dropped before the next mode
// select; with nothing waiting the clear leaves the line as it is, and what comes after is read.
TEST_F(PtySerialPort, ClearingDropsWhatWaitsAndKeepsWhatComesAfter) {
    boardSends({0xAA, 0xBB});
    port.clearReceive();
    EXPECT_EQ(port.readByte(0ms).status, link::ReadResult::Status::TimedOut);

    port.clearReceive();
    const std::array<std::uint8_t, 1> attention{0xFF};
    ASSERT_TRUE(port.write(attention));
    EXPECT_EQ(boardReads(), 0xFF);
    boardSends({0x55});
    const link::ReadResult reply = port.readByte(1s);
    ASSERT_TRUE(reply.hasByte());
    EXPECT_EQ(reply.byte, 0x55);
}

}  // namespace
}  // namespace varnox::qtcore
