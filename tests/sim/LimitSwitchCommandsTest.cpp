// The limit switch from outside: the "pls" control commands and the --pls start option.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"

#include <ostream>

#include "sim/BoardOptions.h"
#include "sim/LimitSwitchCommands.h"

namespace varnox::sim {

// Lets gtest print a PlsFaults when an EXPECT_EQ on faults fails. It sits in varnox::sim, outside
// the anonymous namespace, so argument-dependent lookup finds it next to the type.
void PrintTo(const PlsFaults& faults, std::ostream* out) {
    *out << "{busyPolls " << faults.busyPolls << ", busyForever " << faults.busyForever
         << ", recallHighByte " << faults.recallHighByte << "}";
}

namespace {

using namespace std::chrono_literals;

// These are a fresh switch's answers. The refused-line tests compare against them to show that
// nothing changed.
const std::string defaultStatus = "scale 360, offset 0, speed 0 rpm, position 0\n";
const std::string defaultConfig = "8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

// The constructor body runs after all members are built. Because they are declared in the order
// board, clock, pls, control, both pls and control exist when the commands are registered.
class PlsCommandsTest : public ::testing::Test {
protected:
    PlsCommandsTest() { addLimitSwitchCommands(control, pls); }

    Board board;
    link::ManualClock clock;
    LimitSwitch pls{board, clock};
    BoardControl control{board};
};

// A fresh switch has channel 0 as a pulse of 15 on and 15 off from start 0, and channel 7 empty.
TEST_F(PlsCommandsTest, StatusConfigAndChannelShowTheSwitchAsItStarts) {
    EXPECT_EQ(control.execute("pls status"), defaultStatus);
    EXPECT_EQ(control.execute("pls config"), defaultConfig);
    EXPECT_EQ(control.execute("pls channel 0"), "ch0 pulse start=0 on=15 off=15\n");
    EXPECT_EQ(control.execute("pls channel 7"), "ch7 empty\n");
}

// Worked: 60 rpm for 500ms is half a turn, 360 counts at scale 720, so position 5 becomes 365. The
// config line puts channels first, then program, then advance0 to advance7 in the third to tenth
// places, and config18 last.
TEST_F(PlsCommandsTest, SetTakesEverySettingInOneGoAndTheResolverTurnsOnFromThere) {
    // The position comes last whatever the order, so it reads as given under the new offset.
    EXPECT_EQ(control.execute("pls set position=5 scale=720 offset=10 speed=60 program=3 "
                              "channels=6 advance0=11 advance7=17 config18=99"),
              "ok\n");
    EXPECT_EQ(control.execute("pls status"), "scale 720, offset 10, speed 60 rpm, position 5\n");
    EXPECT_EQ(control.execute("pls config"), "6 3 11 0 0 0 0 0 0 17 0 0 0 0 0 0 0 0 99\n");
    clock.advanceBy(500ms);
    EXPECT_EQ(control.execute("pls status"), "scale 720, offset 10, speed 60 rpm, position 365\n");
    // The offset is checked against the scale factor the same line sets.
    EXPECT_EQ(control.execute("pls set scale=1000 offset=900"), "ok\n");
    // Changes from outside are not what the PC programmed.
    EXPECT_TRUE(pls.events().empty());
}

// A second single on channel 3 replaces the first, and a pulse replaces a single. A pulse without
// a fourth argument starts at 0, and the fourth argument sets the start.
TEST_F(PlsCommandsTest, ChannelCommandsSayWhatTheChannelHoldsFromNowOn) {
    EXPECT_EQ(control.execute("pls single 3 100 200"), "ok\n");
    EXPECT_EQ(control.execute("pls single 3 5 6"), "ok\n");
    EXPECT_EQ(control.execute("pls channel 3"), "ch3 single on=5 off=6\n");
    EXPECT_EQ(control.execute("pls pulse 3 5 5"), "ok\n");
    EXPECT_EQ(control.execute("pls channel 3"), "ch3 pulse start=0 on=5 off=5\n");
    EXPECT_EQ(control.execute("pls pulse 1 10 8 7"), "ok\n");
    EXPECT_EQ(control.execute("pls channel 1"), "ch1 pulse start=7 on=10 off=8\n");
    EXPECT_EQ(control.execute("pls clear 0"), "ok\n");
    EXPECT_EQ(control.execute("pls channel 0"), "ch0 empty\n");
}

// The lines run in order. expected is the fault set afterwards, and status is the full "pls
// status" answer.
struct FaultCase {
    std::vector<std::string> lines;
    PlsFaults expected;
    std::string status;
};

class PlsFaultCommand : public PlsCommandsTest, public ::testing::WithParamInterface<FaultCase> {};

// Every line must answer "ok". Status adds a fault suffix to the default text. The cases show that
// a later busy command replaces an earlier one entirely: "forever" followed by 2 leaves
// busyForever false. "off" brings back the plain default status.
TEST_P(PlsFaultCommand, SetsTheSwitchFaultAndStatusShowsIt) {
    for (const std::string& line : GetParam().lines) EXPECT_EQ(control.execute(line), "ok\n");
    EXPECT_EQ(pls.faults(), GetParam().expected);
    EXPECT_EQ(control.execute("pls status"), GetParam().status);
}

// defaultStatus without its newline, so a fault suffix can be appended.
const std::string statusStem = "scale 360, offset 0, speed 0 rpm, position 0";

INSTANTIATE_TEST_SUITE_P(
    Table, PlsFaultCommand,
    ::testing::Values(
        FaultCase{{"pls fault busy 3"}, {.busyPolls = 3}, statusStem + ", busy 3\n"},
        FaultCase{
            {"pls fault busy forever"}, {.busyForever = true}, statusStem + ", busy forever\n"},
        FaultCase{{"pls fault busy forever", "pls fault busy 2"},
                  {.busyPolls = 2},
                  statusStem + ", busy 2\n"},
        FaultCase{{"pls fault busy 3", "pls fault busy off"}, {}, defaultStatus},
        FaultCase{
            {"pls fault recall-high on"}, {.recallHighByte = true}, statusStem + ", recall-high\n"},
        FaultCase{{"pls fault recall-high on", "pls fault recall-high off"}, {}, defaultStatus}),
    [](const auto& info) { return caseName(info.param.lines); });

struct RefusedCase {
    std::string line;
    std::string answer;
};

class PlsRefusedLine : public PlsCommandsTest, public ::testing::WithParamInterface<RefusedCase> {};

// Channel 0 and channel 3 are checked along with status and config, so a refused single, pulse or
// clear cannot have touched either channel. A refused set changes no setting, even one that was
// valid on its own, such as scale=100 in the program=256 case.
TEST_P(PlsRefusedLine, IsAnsweredWithoutChangingTheSwitch) {
    EXPECT_EQ(control.execute(GetParam().line), GetParam().answer);
    EXPECT_EQ(control.execute("pls status"), defaultStatus);
    EXPECT_EQ(control.execute("pls config"), defaultConfig);
    EXPECT_EQ(control.execute("pls channel 0"), "ch0 pulse start=0 on=15 off=15\n");
    EXPECT_EQ(control.execute("pls channel 3"), "ch3 empty\n");
}

// Worked refusals: in "pls pulse 0 7 4", 7 + 4 = 11 does not divide 360, and 300 is outside 1 to
// 255. A setpoint, start, offset or position must be below the scale factor, so 360 fails at scale
// 360. In "scale=180 position=200", the position is checked against the 180 set on the same line.
INSTANTIATE_TEST_SUITE_P(
    Table, PlsRefusedLine,
    ::testing::Values(
        RefusedCase{"pls single 9 1 2", "error: pls single: no channel 9\n"},
        RefusedCase{"pls single 3 100 360",
                    "error: pls single: setpoint 360 is not below the scale factor 360\n"},
        RefusedCase{"pls single 3 x 2", "error: bad value for pls single: 'x'\n"},
        RefusedCase{"pls single 3 1", "error: usage: pls single CH ON OFF\n"},
        RefusedCase{"pls pulse 0 7 4",
                    "error: pls pulse: ON + OFF divisions 11 do not divide the scale factor 360\n"},
        RefusedCase{"pls pulse 0 300 60",
                    "error: pls pulse: the ON and OFF divisions must be 1 to 255\n"},
        RefusedCase{"pls pulse 3 5 5 360",
                    "error: pls pulse: start 360 is not below the scale factor 360\n"},
        RefusedCase{"pls clear 8", "error: pls clear: no channel 8\n"},
        RefusedCase{"pls channel 8", "error: pls channel: no channel 8\n"},
        RefusedCase{"pls set offset=360",
                    "error: pls set: offset 360 is not below the scale factor 360\n"},
        RefusedCase{"pls set scale=180 position=200",
                    "error: pls set: position 200 is not below the scale factor 180\n"},
        RefusedCase{"pls set scale=0", "error: pls set: the scale factor must be 1 to 65535\n"},
        RefusedCase{"pls set scale=100 offset=5 program=256",
                    "error: pls set: 'program=256': expected a whole number from 0 to 255\n"},
        RefusedCase{"pls set speed=65536",
                    "error: pls set: 'speed=65536': expected a whole number from 0 to 65535\n"},
        RefusedCase{"pls set advance8=1", "error: pls set: 'advance8=1': unknown setting\n"},
        RefusedCase{"pls set speed", "error: pls set: 'speed': expected KEY=VALUE\n"},
        RefusedCase{"pls fault busy soon", "error: bad value for pls fault busy: 'soon'\n"},
        RefusedCase{"pls fault recall-high yes",
                    "error: bad value for pls fault recall-high: 'yes'\n"},
        RefusedCase{"pls fault", "error: pls fault takes one of: busy, recall-high\n"},
        RefusedCase{"pls frobnicate",
                    "error: pls takes one of: status, config, channel, set, "
                    "single, pulse, clear, fault\n"}),
    [](const auto& info) { return caseName(info.param.line); });

// ---- at start -------------------------------------------------------------------------

TEST(PlsStartOption, TakesControlCommandsWithSetSettingsWrittenShort) {
    // A value that does not begin with a command word gets "set " put in front of it. Surrounding
    // spaces are trimmed, as in " fault busy 2 ", and the commands keep the order of their
    // options.
    std::string error;
    const auto options = BoardOptions::parse(
        {"--pls", "scale=720 speed=30", "--pls", "single 3 100 500", "--pls", " fault busy 2 "},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->plsCommands, (std::vector<std::string>{"set scale=720 speed=30",
                                                              "single 3 100 500", "fault busy 2"}));
}

// The arguments to parse, and the exact error text it must leave.
struct BadStart {
    std::vector<std::string> args;
    std::string error;
};

class PlsBadStartOption : public ::testing::TestWithParam<BadStart> {};

// parse returns nothing on refusal. Its error is "--pls: '", the command as expanded (so "scale=x"
// shows as "set scale=x"), "': ", then the board's answer without "error: " and without the
// newline.
TEST_P(PlsBadStartOption, IsRefusedAsTheBoardWouldRefuseItAtThatPoint) {
    std::string error;
    EXPECT_FALSE(BoardOptions::parse(GetParam().args, error));
    EXPECT_EQ(error, GetParam().error);
}

// The commands are checked one by one in the order given, so the single is checked while the scale
// is still the default 360 and is refused, even though a later --pls sets 720. Each case is named
// after its last argument.
INSTANTIATE_TEST_SUITE_P(
    Table, PlsBadStartOption,
    ::testing::Values(
        // A setpoint that fits only the scale factor set after it.
        BadStart{{"--pls", "single 3 100 500", "--pls", "scale=720"},
                 "--pls: 'single 3 100 500': pls single: setpoint 500 is not below the scale "
                 "factor 360"},
        BadStart{{"--pls", "scale=x"},
                 "--pls: 'set scale=x': pls set: 'scale=x': expected a whole number from 0 to "
                 "65535"},
        BadStart{{"--pls", "bogus"},
                 "--pls: 'bogus': pls takes one of: status, config, channel, set, single, pulse, "
                 "clear, fault"},
        BadStart{{"--pls"}, "missing value for --pls"}),
    [](const auto& info) { return caseName(info.param.args.back()); });

}  // namespace
}  // namespace varnox::sim
