// The in-process port's timing on the fake clock, its wire log and its device faults.
#include <gtest/gtest.h>

#include <array>

#include "sim/InProcessBoardPort.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;
using link::Duration;
using link::ReadResult;
using Bytes = std::vector<std::uint8_t>;

// 10 bits at 9600 baud, in whole nanoseconds.
constexpr Duration byteTime9600{1'041'666};

// The port runs on a manual clock and is opened in SetUp. start is taken after opening, so every
// expected time is an offset from the moment the test begins.
class InProcessPort : public ::testing::Test {
protected:
    Board board;
    link::ManualClock clock;
    InProcessBoardPort port{board, clock};
    Duration start;

    void SetUp() override {
        ASSERT_EQ(port.open(), std::nullopt);
        start = clock.now();
    }
    // Hands the bytes to write and returns whether the port accepted them.
    bool send(Bytes bytes) { return port.write(bytes); }
};

// Worked: 10 bits at 19200 baud is 520833.33 ns, expected as 520833, and 9600 baud gives
// 1041666.67, held as 1'041'666, so the fractional nanoseconds are dropped.
TEST_F(InProcessPort, ByteTimeIsTenBitsAtTheBaudRate) {
    EXPECT_EQ(port.byteTime(), byteTime9600);
    EXPECT_EQ(InProcessBoardPort(board, clock, 19200).byteTime(), Duration(520'833));
}

// The board answers the 0xFF byte with 0x55. readByte moves the fake clock forward to the moment
// of arrival, here two byte times after the write.
TEST_F(InProcessPort, AnswerArrivesTwoByteTimesAfterTheWriteAndTheReadWaitsForIt) {
    ASSERT_TRUE(send({0xFF}));
    EXPECT_EQ(clock.now(), start);  // writing takes no time

    const ReadResult read = port.readByte(1s);
    ASSERT_TRUE(read.hasByte());
    EXPECT_EQ(read.byte, 0x55);
    EXPECT_EQ(clock.now(), start + 2 * byteTime9600);
}

// A read that times out moves the clock to its own deadline and no further. A 0ns read leaves the
// clock where it is, and the next 1ns then reaches the arrival exactly.
TEST_F(InProcessPort, ReadEndingJustBeforeTheArrivalTimesOutAtItsDeadline) {
    send({0xFF});
    EXPECT_EQ(port.readByte(2 * byteTime9600 - 1ns).status, ReadResult::Status::TimedOut);
    EXPECT_EQ(clock.now(), start + 2 * byteTime9600 - 1ns);

    EXPECT_EQ(port.readByte(0ns).status, ReadResult::Status::TimedOut);
    EXPECT_EQ(clock.now(), start + 2 * byteTime9600 - 1ns);

    const ReadResult read = port.readByte(1ns);
    EXPECT_TRUE(read.hasByte());
    EXPECT_EQ(clock.now(), start + 2 * byteTime9600);
}

// With the board silent, each read uses its whole timeout: 1s and then 2s end at start + 3s.
TEST_F(InProcessPort, SilentBoardTimesOutExactlyAtTheDeadline) {
    board.faults().silent = true;
    send({0xFF});
    EXPECT_EQ(port.readByte(1s).status, ReadResult::Status::TimedOut);
    EXPECT_EQ(clock.now(), start + 1s);
    EXPECT_EQ(port.readByte(2s).status, ReadResult::Status::TimedOut);
    EXPECT_EQ(clock.now(), start + 3s);
}

// The delay is added to the two byte times. The 1s read times out at start + 1s, and the 2s read
// gets the byte at start + 2 byte times + 1500ms, before its own deadline at start + 3s.
TEST_F(InProcessPort, ReplyDelayPostponesTheAnswer) {
    board.faults().replyDelay = 1500ms;
    send({0xFF});
    EXPECT_EQ(port.readByte(1s).status, ReadResult::Status::TimedOut);
    ASSERT_TRUE(port.readByte(2s).hasByte());
    EXPECT_EQ(clock.now(), start + 2 * byteTime9600 + 1500ms);
}

// Both answers are due at once, but the second can only follow the first, so it lands one byte
// time later, at three byte times.
TEST_F(InProcessPort, AnswersQueueBehindOneAnotherOnTheLineBack) {
    send({0xFF, 0x01});
    const ReadResult first = port.readByte(1s);
    EXPECT_EQ(clock.now(), start + 2 * byteTime9600);
    const ReadResult second = port.readByte(1s);
    EXPECT_EQ(clock.now(), start + 3 * byteTime9600);
    EXPECT_EQ(Bytes({first.byte, second.byte}), (Bytes{0x55, 0x55}));
}

// When the byte arrived long before the read, readByte(0ns) returns it at once and the clock stays
// at start + 5s.
TEST_F(InProcessPort, ReadingALongArrivedByteLeavesTheClockAlone) {
    send({0xFF});
    clock.advanceBy(5s);
    EXPECT_TRUE(port.readByte(0ns).hasByte());
    EXPECT_EQ(clock.now(), start + 5s);
}

// bytesWaiting counts only bytes that have arrived: none at the write, and one at two byte times.
// clearReceive drops that one, but the second, still in transit, arrives at three byte times, and
// after it nothing is left.
TEST_F(InProcessPort, ClearReceiveDropsArrivedBytesAndKeepsThoseStillOnTheWire) {
    send({0xFF, 0x01});
    EXPECT_EQ(port.bytesWaiting(), 0u);
    clock.advanceTo(start + 2 * byteTime9600);
    EXPECT_EQ(port.bytesWaiting(), 1u);

    port.clearReceive();
    EXPECT_EQ(port.bytesWaiting(), 0u);
    const ReadResult late = port.readByte(1s);
    ASSERT_TRUE(late.hasByte());
    EXPECT_EQ(clock.now(), start + 3 * byteTime9600);
    EXPECT_EQ(port.readByte(0ns).status, ReadResult::Status::TimedOut);
}

// The log is in time order: the answer at two byte times (about 2.08 ms) comes before the write at
// 10ms. The silent board's input is logged even though it gets no answer. sentBytes and
// receivedBytes give only the bytes of each direction.
TEST_F(InProcessPort, WireLogsBothDirectionsWithTheirTimesEvenWhenTheBoardIsSilent) {
    send({0x07, 0xFF});
    clock.advanceBy(10ms);
    board.faults().silent = true;
    send({0x01});

    using enum Direction;
    EXPECT_EQ(port.wire(), (std::vector<WireEvent>{{start, ToBoard, 0x07},
                                                   {start, ToBoard, 0xFF},
                                                   {start + 2 * byteTime9600, FromBoard, 0x55},
                                                   {start + 10ms, ToBoard, 0x01}}));
    EXPECT_EQ(port.sentBytes(), (Bytes{0x07, 0xFF, 0x01}));
    EXPECT_EQ(port.receivedBytes(), Bytes{0x55});

    port.clearWire();
    EXPECT_TRUE(port.wire().empty());
}

// The answer to 0xFF is due at two byte times, and the 0x01 write happens at one byte time. The
// log places the write first, so entries are ordered by time, not by when they were recorded.
TEST_F(InProcessPort, AnswerStillOnTheWireSortsAfterALaterWrite) {
    send({0xFF});
    clock.advanceBy(byteTime9600);
    send({0x01});
    ASSERT_EQ(port.wire().size(), 4u);
    EXPECT_EQ(port.wire()[1].byte, 0x01);
    EXPECT_EQ(port.wire()[1].direction, Direction::ToBoard);
    EXPECT_EQ(port.wire()[2].at, start + 2 * byteTime9600);
}

// failNextOpen affects only the next open: that call returns the given error and leaves the port
// closed, and the call after it succeeds.
TEST_F(InProcessPort, OpenCanBeMadeToFailOnce) {
    port.close();
    port.failNextOpen({8005, "COM1", "Port already open"});
    const auto error = port.open();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 8005);
    EXPECT_EQ(error->description, "Port already open");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.open(), std::nullopt);
    EXPECT_TRUE(port.isOpen());
}

// After unplug, write fails and read fails without advancing the clock. The refused byte is
// missing from sentBytes, and open reports an error until plugIn.
TEST_F(InProcessPort, UnpluggedDeviceFailsAtOnceUntilPluggedBackIn) {
    send({0xFF});
    port.unplug();
    EXPECT_FALSE(send({0xFF}));
    EXPECT_EQ(port.readByte(1s).status, ReadResult::Status::Failed);
    EXPECT_EQ(clock.now(), start);
    EXPECT_EQ(port.sentBytes(), Bytes{0xFF});
    port.close();
    EXPECT_TRUE(port.open().has_value());

    port.plugIn();
    EXPECT_EQ(port.open(), std::nullopt);
    EXPECT_TRUE(send({0xFF}));
}

// Closing throws away the answer still on its way, so after reopening, the read finds nothing and
// times out.
TEST_F(InProcessPort, ClosedPortLosesWhatWasComingAndRefusesTraffic) {
    send({0xFF});
    port.close();
    EXPECT_FALSE(send({0xFF}));
    EXPECT_EQ(port.readByte(1s).status, ReadResult::Status::Failed);

    port.open();
    EXPECT_EQ(port.readByte(1s).status, ReadResult::Status::TimedOut);
}

// Both setters return nullopt to mean no error, and the getters give the values back as they were
// set.
TEST_F(InProcessPort, KeepsPortNumberAndSettingsAsGiven) {
    EXPECT_EQ(port.setPortNumber(7), std::nullopt);
    EXPECT_EQ(port.setSettings("19200,n,8,1"), std::nullopt);
    EXPECT_EQ(port.portNumber(), 7);
    EXPECT_EQ(port.settings(), "19200,n,8,1");
}

}  // namespace
}  // namespace varnox::sim
