// The control commands that raise alarms and run the machine.
#include <gtest/gtest.h>

#include "tests/support/CaseName.h"

#include <regex>

#include "sim/MachineCommands.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;

class MachineCommandsTest : public ::testing::Test {
protected:
    // Registers the alarm and machine command families into control; each test then drives them
    // through execute() as text lines.
    MachineCommandsTest() {
        addAlarmCommands(control, board);
        addMachineCommands(control, machine, board);
    }

    // Dereferences the cell lookup without a check, so the address must be one the memory knows.
    std::int64_t cell(std::string_view address) const { return *board.memory().cell(address); }

    // The machine and control are built on the board, so board is declared before them.
    Board board;
    link::ManualClock clock;
    Machine machine{board, clock};
    BoardControl control{board};
};

struct AlarmCase {
    std::string command;
    std::string cell;
    std::int64_t value;
};

class AlarmCommand : public MachineCommandsTest, public ::testing::WithParamInterface<AlarmCase> {};

// Other bits of the shared cells are set beforehand and must survive.
TEST_P(AlarmCommand, RaisesItsAlarmBesideTheOthers) {
    ASSERT_TRUE(board.memory().setCell("B121", 0x01));
    ASSERT_TRUE(board.memory().setCell("B34", 0x01));
    ASSERT_TRUE(board.memory().setCell("W628", 0x100));
    EXPECT_EQ(control.execute(GetParam().command), "ok\n");
    EXPECT_EQ(cell(GetParam().cell), GetParam().value);
}

// caseName turns each command into a test name.
INSTANTIATE_TEST_SUITE_P(Table, AlarmCommand,
                         ::testing::Values(AlarmCase{"alarm timing", "F18", 1},
                                           AlarmCase{"alarm pockets 1 3", "W628", 0x105},
                                           AlarmCase{"alarm pockets 12", "W628", 0x900},
                                           AlarmCase{"alarm calibration-error", "F38", 1},
                                           AlarmCase{"alarm excessive-rejects", "B121", 0x11},
                                           AlarmCase{"alarm pmt-maint", "B121", 0x21},
                                           AlarmCase{"alarm offset+", "B34", 0x11},
                                           AlarmCase{"alarm offset-", "B34", 0x21}),
                         [](const auto& info) {
                             // "offset+" and "offset-" would both read "offset".
                             std::string text = info.param.command;
                             if (text.back() == '+') text += "plus";
                             if (text.back() == '-') text += "minus";
                             return caseName(text);
                         });

// Pockets 1-12 set bits 0-11 of W628, 0xFFF in all. The clear must drop those and the alarm bits
// of B121 and B34, while their 0x01 bits and F34 stay.
TEST_F(MachineCommandsTest, AlarmClearDropsEveryAlarmButLeavesTheRestOfTheirBytes) {
    ASSERT_TRUE(board.memory().setCell("B121", 0x01));
    ASSERT_TRUE(board.memory().setCell("B34", 0x01));
    ASSERT_TRUE(board.memory().setCell("F34", 1));
    for (const char* line :
         {"alarm timing", "alarm pockets 1 2 3 4 5 6 7 8 9 10 11 12", "alarm calibration-error",
          "alarm excessive-rejects", "alarm pmt-maint", "alarm offset+", "alarm offset-"}) {
        ASSERT_EQ(control.execute(line), "ok\n") << line;
    }
    ASSERT_EQ(cell("W628"), 0xFFF);

    EXPECT_EQ(control.execute("alarm clear"), "ok\n");
    EXPECT_EQ(cell("F18"), 0);
    EXPECT_EQ(cell("W628"), 0);
    EXPECT_EQ(cell("F38"), 0);
    EXPECT_EQ(cell("B121"), 0x01);
    EXPECT_EQ(cell("B34"), 0x01);
    EXPECT_EQ(cell("F34"), 1);  // a warning, not an alarm
}

// "running 600 cpm, good 597, rejected 3, gain 234, threshold 75"
struct Status {
    std::string state;
    std::int64_t speed = 0, good = 0, rejected = 0, gain = 0, threshold = 0;
    bool calibrating = false;
};

// Matches the whole answer, newline included. Group 7 matches only when ", calibrating" is
// present, and any other form gives nullopt, so the test stops at its ASSERT instead of reading
// fields.
std::optional<Status> parseStatus(const std::string& answer) {
    static const std::regex form(
        R"((running|stopped) (\d+) cpm, good (\d+), rejected (\d+), gain (\d+), )"
        R"(threshold (\d+)(, calibrating)?\n)");
    std::smatch m;
    if (!std::regex_match(answer, m, form)) return std::nullopt;
    return Status{m[1],
                  std::stoll(m[2]),
                  std::stoll(m[3]),
                  std::stoll(m[4]),
                  std::stoll(m[5]),
                  std::stoll(m[6]),
                  m[7].matched};
}

TEST_F(MachineCommandsTest, StartSpeedStatusAndStopRunTheMachineOnTheBoardsClock) {
    // B53 is the gain, B1004 the threshold and D1100 the good count, as the status line shows
    // them.
    EXPECT_EQ(control.execute("set B53=234 B1004=75 D1100=1000"), "ok\n");
    EXPECT_EQ(control.execute("machine status"),
              "stopped 0 cpm, good 1000, rejected 0, gain 234, threshold 75\n");

    EXPECT_EQ(control.execute("machine start"), "ok\n");
    EXPECT_EQ(cell("W580"), 600);
    // 60 s at 600 cpm adds 600 cans to the 1000 already counted, split between good and rejected.
    clock.advanceBy(60s);
    auto status = parseStatus(control.execute("machine status"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, "running");
    EXPECT_EQ(status->speed, 600);
    EXPECT_EQ(status->good + status->rejected, 1600);
    EXPECT_EQ(status->good, cell("D1100"));
    EXPECT_EQ(status->rejected, cell("D1104"));
    EXPECT_EQ(status->gain, 234);
    EXPECT_EQ(status->threshold, 75);

    EXPECT_EQ(control.execute("machine speed 1200"), "ok\n");
    EXPECT_EQ(cell("W580"), 1200);
    // 30 s at 1200 cpm adds another 600, for 2200.
    clock.advanceBy(30s);
    board.writeByte(41, 0x80);  // the PC asks for a calibration (F79)
    status = parseStatus(control.execute("machine status"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->speed, 1200);
    EXPECT_EQ(status->good + status->rejected, 2200);
    EXPECT_TRUE(status->calibrating);

    // After the stop the count stays at 2200 through another minute, and the calibration request
    // no longer shows.
    EXPECT_EQ(control.execute("machine stop"), "ok\n");
    EXPECT_EQ(cell("W580"), 0);
    clock.advanceBy(60s);
    status = parseStatus(control.execute("machine status"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, "stopped");
    EXPECT_EQ(status->speed, 0);
    EXPECT_EQ(status->good + status->rejected, 2200);
    EXPECT_FALSE(status->calibrating);
}

// 6 s at 600 cpm is 60 cans. get must bring production up to the clock before answering, and it
// lists the two values separated by a blank.
TEST_F(MachineCommandsTest, GetShowsProductionUpToTheMomentOfTheCommand) {
    control.execute("machine start");
    clock.advanceBy(6s);
    const std::string answer = control.execute("get D1100 D1104");
    const auto blank = answer.find(' ');
    ASSERT_NE(blank, std::string::npos) << answer;
    EXPECT_EQ(std::stoll(answer.substr(0, blank)) + std::stoll(answer.substr(blank + 1)), 60);
}

struct RefusedCase {
    std::string line;
    std::string answer;
};

class RefusedMachineLine : public MachineCommandsTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMachineLine, IsAnsweredWithoutChangingTheBoard) {
    // A full copy of the memory, compared byte by byte after the refused line.
    const BoardMemory before = board.memory();
    EXPECT_EQ(control.execute(GetParam().line), GetParam().answer);
    EXPECT_FALSE(machine.isRunning());
    // A refused line must also leave the machine stopped at its default speed.
    EXPECT_EQ(machine.speed(), Machine::defaultSpeed);
    for (int at = 0; at < int(BoardMemory::size); ++at) {
        const auto address = static_cast<std::uint16_t>(at);
        ASSERT_EQ(board.memory().byte(address), before.byte(address)) << "byte " << at;
    }
}

const std::string alarmFamily =
    "error: alarm takes one of: timing, calibration-error, excessive-rejects, pmt-maint, "
    "offset+, offset-, pockets, clear\n";

// Pockets outside 1-12 and speeds of 0 or 3001 are refused as bad values. Extra words after a
// complete command get the usage line, and an unknown or missing subcommand lists the family.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedMachineLine,
    ::testing::Values(
        RefusedCase{"alarm", alarmFamily}, RefusedCase{"alarm fire", alarmFamily},
        RefusedCase{"alarm timing now", "error: usage: alarm timing\n"},
        RefusedCase{"alarm pockets", "error: usage: alarm pockets N...\n"},
        RefusedCase{"alarm pockets 0", "error: bad value for alarm pockets: '0'\n"},
        RefusedCase{"alarm pockets 13", "error: bad value for alarm pockets: '13'\n"},
        RefusedCase{"alarm pockets 2 x", "error: bad value for alarm pockets: 'x'\n"},
        RefusedCase{"machine", "error: machine takes one of: start, stop, speed, status\n"},
        RefusedCase{"machine start now", "error: usage: machine start\n"},
        RefusedCase{"machine speed", "error: usage: machine speed CPM\n"},
        RefusedCase{"machine speed 0", "error: bad value for machine speed: '0'\n"},
        RefusedCase{"machine speed 3001", "error: bad value for machine speed: '3001'\n"},
        RefusedCase{"machine speed fast", "error: bad value for machine speed: 'fast'\n"}),
    [](const auto& info) { return caseName(info.param.line); });

}  // namespace
}  // namespace varnox::sim
