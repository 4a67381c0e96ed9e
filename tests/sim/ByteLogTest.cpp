// The --log line format: seconds since start, direction, hex byte.
#include <gtest/gtest.h>

#include "sim/ByteLog.h"
#include "tests/support/CaseName.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;

// Each case pairs a time since start, a direction and a byte with the exact text ByteLog::line
// must return, trailing newline included.
struct LineCase {
    link::Duration at;
    Direction direction;
    std::uint8_t byte;
    std::string line;
};

class ByteLogLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ByteLogLine, IsFormattedWithSixDecimalsAndTwoHexDigits) {
    const LineCase& c = GetParam();
    EXPECT_EQ(ByteLog::line(c.at, c.direction, c.byte), c.line);
}

// The middle case shows how the time is cut: 1234567ns is 0.001234567 s and is expected as
// "0.001234", so digits past the sixth are dropped, not rounded. ToBoard prints as "in", FromBoard
// as "out", and bytes as two lower-case hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteLogLine,
    ::testing::Values(LineCase{0ns, Direction::ToBoard, 0xFF, "0.000000 in ff\n"},
                      LineCase{1234567ns, Direction::FromBoard, 0x0A, "0.001234 out 0a\n"},
                      LineCase{12s + 500ms, Direction::ToBoard, 0x00, "12.500000 in 00\n"}),
    [](const auto& info) { return caseName(info.param.line); });

// An event line keeps the byte line's timestamp and puts the free text where the direction and
// byte would go.
TEST(ByteLogEvent, IsStampedLikeAByteAndNamesItsPartOfTheBoardInsteadOfADirection) {
    EXPECT_EQ(ByteLog::eventLine(12s + 500ms, "pls clear ch3"), "12.500000 pls clear ch3\n");
}

}  // namespace
}  // namespace varnox::sim
