// The machine behind the simulated board: production, PMT values, the PC's command flags.
#include <gtest/gtest.h>

#include "ProtocolClient.h"
#include "tests/support/CaseName.h"

#include <set>

#include "sim/InProcessBoardPort.h"
#include "sim/LimitSwitch.h"
#include "sim/Machine.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;
using link::Duration;

// A board with its machine on a fake clock.
struct Rig {
    // Machine::defaultSeed unless a test gives another. Equal seeds give equal memories, as
    // MachineSeed checks.
    explicit Rig(std::uint32_t seed = Machine::defaultSeed) : machine(board, clock, seed) {}

    // Assumes the address is known to the memory.
    std::int64_t cell(std::string_view address) const { return *board.memory().cell(address); }
    void set(std::string_view address, std::int64_t value) {
        ASSERT_TRUE(board.memory().setCell(address, value)) << address;
    }
    // Time passes; the board catches up as it would when next looked at.
    void run(Duration time) {
        // cell() reads memory directly rather than through the PC's protocol, so catchUp is what
        // makes the elapsed time show.
        clock.advanceBy(time);
        board.catchUp();
    }

    Board board;
    link::ManualClock clock;
    Machine machine;
    // Talks to the board as the PC does, so its writes reach the machine's flag handling.
    ProtocolClient pc{board};
};

// The first address where the two memories differ, or none.
std::optional<int> firstDifference(const BoardMemory& a, const BoardMemory& b) {
    // Compares every byte address of the two memories in order.
    for (int at = 0; at < int(BoardMemory::size); ++at) {
        const auto address = static_cast<std::uint16_t>(at);
        if (a.byte(address) != b.byte(address)) return at;
    }
    return std::nullopt;
}

// Twelve pocket word cells, two bytes apart: firstWord 1108 sums W1108, W1110 and so on up to
// W1130.
std::int64_t pocketSum(const Rig& rig, int firstWord) {
    std::int64_t sum = 0;
    for (int pocket = 0; pocket < 12; ++pocket) {
        sum += rig.cell("W" + std::to_string(firstWord + 2 * pocket));
    }
    return sum;
}

class MachineTest : public ::testing::Test, public Rig {};

// D cells count in base 10000. The low word holds the count modulo 10000 and the word two bytes up
// holds the ten-thousands, so 9990 + 590 good cans is 10580: W1100 580 and W1102 1.
TEST_F(MachineTest, AMinuteAt600CpmIs600CansInBase10000DoubleWordsAndPocketWords) {
    set("D1100", 9'990);
    set("D1104", 9'999);
    machine.start();
    EXPECT_EQ(cell("W580"), 600);
    run(60s);

    const std::int64_t good = cell("D1100") - 9'990;
    const std::int64_t rejected = cell("D1104") - 9'999;
    EXPECT_EQ(good + rejected, 600);
    // Both counts cross 10000: the low word wraps and the high word takes the carry.
    ASSERT_GE(rejected, 1);
    EXPECT_EQ(cell("W1100"), (9'990 + good) % 10'000);
    EXPECT_EQ(cell("W1102"), 1);
    EXPECT_EQ(cell("W1104"), (9'999 + rejected) % 10'000);
    EXPECT_EQ(cell("W1106"), 1);
    // Each reject is counted in a pocket in all three sets, at 1108, 1020 and 1050.
    EXPECT_EQ(pocketSum(*this, 1108), rejected);
    EXPECT_EQ(pocketSum(*this, 1020), rejected);
    EXPECT_EQ(pocketSum(*this, 1050), rejected);
}

TEST_F(MachineTest, PartCansCarryOverSoNoCanIsLostOrGainedBetweenLooks) {
    // At 7 cpm a can takes about 8.57 s. After each second the total must be floor(7 * second /
    // 60), e.g. 0 after 8 s and 1 after 9 s, so the part cans are carried rather than dropped.
    machine.setSpeed(7);
    machine.start();
    for (int second = 1; second <= 60; ++second) {
        run(1s);
        ASSERT_EQ(cell("D1100") + cell("D1104"), second * 7 / 60) << "after " << second << " s";
    }
    EXPECT_EQ(cell("D1100") + cell("D1104"), 7);
}

// 1622 steps of 37 ms are 60.014 s. Taking them at once or one at a time must produce identical
// memory.
TEST(MachineSlicing, LookingOftenOrSeldomGivesTheSameBoard) {
    Rig seldom, often;
    seldom.machine.start();
    often.machine.start();
    seldom.run(1622 * 37ms);
    for (int look = 0; look < 1622; ++look) often.run(37ms);
    EXPECT_EQ(firstDifference(seldom.board.memory(), often.board.memory()), std::nullopt);
    EXPECT_EQ(often.cell("D1100") + often.cell("D1104"), 600);  // 60.014 s at 600 cpm
}

// The two runs with seed 7 must match byte for byte, and seed 8 must differ somewhere.
TEST(MachineSeed, SameSeedAndTimesGiveTheSameValuesAnotherSeedOthers) {
    Rig first(7), second(7), other(8);
    for (Rig* rig : {&first, &second, &other}) {
        rig->machine.start();
        rig->run(90s);
        rig->machine.setSpeed(1200);
        rig->run(45s);
    }
    EXPECT_EQ(firstDifference(first.board.memory(), second.board.memory()), std::nullopt);
    EXPECT_NE(firstDifference(first.board.memory(), other.board.memory()), std::nullopt);
}

// The resolver turns once per twelve cans while the machine runs, and stands when it stops.
TEST_F(MachineTest, TheLimitSwitchResolverFollowsTheMachine) {
    LimitSwitch pls(board, clock);
    // The drive callback receives the resolver's rpm: the machine's cans per minute divided by 12,
    // and only while it runs. So 600 cpm gives 50 rpm and 1200 cpm gives 100.
    machine.setDrive([&pls](int rpm) { pls.setSpeed(rpm); });
    EXPECT_EQ(pls.speed(), 0);

    machine.setSpeed(600);
    EXPECT_EQ(pls.speed(), 0) << "a stopped machine turned the resolver";
    machine.start();
    EXPECT_EQ(pls.speed(), 50);
    const int before = pls.position();
    run(100ms);  // a twelfth of a turn at 50 rpm: 30 of 360 divisions
    // Adding 360 before the modulo keeps the difference positive if the position wrapped.
    EXPECT_EQ((pls.position() - before + 360) % 360, 30);

    machine.setSpeed(1200);
    EXPECT_EQ(pls.speed(), 100);
    machine.stop();
    EXPECT_EQ(pls.speed(), 0);
}

// The shift data screen's buttons hold their flag at 1 while pressed: the board acts once on
// the press and leaves the flag for the PC to lower.
TEST_F(MachineTest, TransferDataMovesTheCurrentShiftToTheLastOncePerPress) {
    machine.start();
    run(10min);
    const std::int64_t good = cell("D1100"), rejected = cell("D1104");
    const std::int64_t pocketRejects = pocketSum(*this, 1108);
    ASSERT_GT(rejected, 0);
    machine.stop();

    // The press copies the current shift (D1100, D1104 and the pockets from W1108) into the last
    // shift (D1200, D1204 and the pockets from W1208) and zeroes the current one. F133 stays 1.
    pc.writeBit("F133", true);
    EXPECT_EQ(cell("F133"), 1);
    EXPECT_EQ(cell("D1200"), good);
    EXPECT_EQ(cell("D1204"), rejected);
    EXPECT_EQ(pocketSum(*this, 1208), pocketRejects);
    EXPECT_EQ(cell("D1100") + cell("D1104") + pocketSum(*this, 1108), 0);

    // Held: another write of the byte (F133's neighbours) transfers nothing again.
    pc.writeBit("F132", true);
    EXPECT_EQ(cell("D1200"), good);
    pc.writeBit("F133", false);
    // Lowering F133 re-arms it, so the next rise moves the now empty shift along and the last
    // shift reads 0.
    pc.writeBit("F133", true);  // the next press moves the empty shift along
    EXPECT_EQ(cell("D1200"), 0);
}

TEST_F(MachineTest, ResetRejectsClearsOnlyTheRejectsSinceTheLastReset) {
    machine.start();
    run(10min);
    machine.stop();
    const std::int64_t shiftRejects = pocketSum(*this, 1108);
    ASSERT_GT(pocketSum(*this, 1050), 0);
    // Only the reject pockets from W1050 are cleared. The shift's pockets from W1108 keep their
    // counts, and the flag is left at 1.
    pc.writeBit("B999.0", true);
    EXPECT_EQ(pocketSum(*this, 1050), 0);
    EXPECT_EQ(pocketSum(*this, 1108), shiftRejects);
    EXPECT_EQ(cell("B999.0"), 1);
}

// Four looks 250 ms apart must see the sync input B170.0 at both 0 and 1, with B101.3 always equal
// to it and B100.0 held on.
TEST_F(MachineTest, RunningTheSyncInputBlinksAndTheDriveInputIsOn) {
    machine.start();
    std::set<std::int64_t> syncStates;
    for (int look = 0; look < 4; ++look) {
        run(250ms);
        syncStates.insert(cell("B170.0"));
        EXPECT_EQ(cell("B101.3"), cell("B170.0"));
        EXPECT_EQ(cell("B100.0"), 1);
    }
    EXPECT_EQ(syncStates, (std::set<std::int64_t>{0, 1}));
    EXPECT_EQ(cell("F80") + cell("F81"), 2);
    machine.stop();
    run(250ms);
    // 250 ms after the stop, both the drive input and the sync input are 0.
    EXPECT_EQ(cell("B100.0") + cell("B170.0"), 0);
}

// A PC write, a speed change and a stop all come before any start. The machine must then neither
// step the gain for F75, nor rewrite W580, nor count cans, even over two hours.
TEST_F(MachineTest, NeverStartedItLeavesTheBoardAlone) {
    set("B53", 10);
    set("W580", 620);
    pc.writeBit("F75", true);
    machine.setSpeed(900);
    machine.stop();
    run(1h);
    const BoardMemory before = board.memory();
    run(1h);
    EXPECT_EQ(firstDifference(before, board.memory()), std::nullopt);
    EXPECT_EQ(cell("F75"), 1);
    EXPECT_EQ(cell("B53"), 10);
    EXPECT_EQ(cell("W580"), 620);
    EXPECT_EQ(cell("D1100"), 0);
}

TEST_F(MachineTest, StoppedItShowsNoSpeedNoCalibrationAndNothingMoves) {
    machine.start();
    run(10s);
    machine.stop();
    EXPECT_EQ(cell("W580"), 0);
    EXPECT_EQ(cell("F42"), 0);
    // Any look after the stop, including a PC read, must leave memory unchanged.
    const BoardMemory before = board.memory();
    run(1h);
    pc.read(1100);
    EXPECT_EQ(firstDifference(before, board.memory()), std::nullopt);

    machine.start();
    EXPECT_EQ(cell("W580"), 600);
    EXPECT_EQ(cell("F42"), 1);
    run(6s);
    // 10 s and then 6 s at 600 cpm are 100 and 60 cans.
    EXPECT_EQ(cell("D1100") + cell("D1104"), 160);  // 10 s before the stop, 6 s after
}

// 360 samples taken 10 s apart cover the hour. Each is checked against its bounds, and together
// they must show enough variety.
TEST_F(MachineTest, PmtValuesWanderWithinPlausibleRangesForAnHour) {
    machine.start();
    std::set<std::int64_t> averages, offsets, inputs;
    for (int sample = 0; sample < 360; ++sample) {
        run(10s);
        const std::int64_t average = cell("B1005");
        EXPECT_GE(average, 25);
        EXPECT_LE(average, 35);
        EXPECT_LE(cell("B68"), average);
        EXPECT_GE(cell("B67"), average);
        EXPECT_LE(cell("B64") + cell("B65"), 36);
        EXPECT_LE(cell("B62"), 10);
        EXPECT_LE(cell("B63"), 10);
        EXPECT_LE(cell("B1002"), PmtModel::widestOffset);
        EXPECT_LE(cell("B71"), 36);
        const std::int64_t input = cell("B55");
        EXPECT_TRUE((input >= 23 && input <= 37) || input >= 90) << input;
        averages.insert(average);
        // B1003 marks a negative offset whose size is in B1002. The sign is folded in, so offsets
        // of the same size on either side count as distinct.
        offsets.insert(cell("B1003") > 0 ? -cell("B1002") : cell("B1002"));
        inputs.insert(input);
    }
    EXPECT_GE(averages.size(), 3u);
    EXPECT_GE(offsets.size(), 5u);
    EXPECT_GE(inputs.size(), 10u);
    EXPECT_GE(cell("B66"), 90);
    // About 0.5 % of the hour's 36000 cans.
    EXPECT_GE(cell("D1104"), 36'000 * 3 / 1000);
    // 36000 cans at 3 and 7 per thousand give 108 to 252 rejects.
    EXPECT_LE(cell("D1104"), 36'000 * 7 / 1000);
}

// B80 to B87 in order, with B80 first.
std::vector<std::int64_t> lastRejectValues(const Rig& rig) {
    std::vector<std::int64_t> values;
    for (int at = 80; at <= 87; ++at) values.push_back(rig.cell("B" + std::to_string(at)));
    return values;
}

TEST_F(MachineTest, EachRejectShiftsTheLastEightRejectValuesAlong) {
    machine.start();
    int rejects = 0;
    std::vector<std::int64_t> before = lastRejectValues(*this);
    // One can every 100 ms at 600 cpm, until ten rejects have passed.
    for (int can = 0; can < 100'000 && rejects < 10; ++can) {
        const std::int64_t rejected = cell("D1104");
        run(100ms);
        const std::vector<std::int64_t> after = lastRejectValues(*this);
        // A can with no reject must leave the eight values alone. A reject must put a new value of
        // at least 90 at B80 and shift the rest up one, dropping B87's old value.
        if (cell("D1104") == rejected) {
            ASSERT_EQ(after, before) << "can " << can;
            continue;
        }
        ++rejects;
        EXPECT_GE(after[0], 90);
        EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, after.begin() + 1));
        EXPECT_GE(cell("B71"), 1);
        before = after;
    }
    EXPECT_EQ(rejects, 10);
    // After ten rejects all eight slots have been filled, so none is 0.
    EXPECT_EQ(std::count(before.begin(), before.end(), 0), 0);
}

struct StepCase {
    std::string flag;
    std::string cell;
    std::int64_t from;
    std::int64_t to;
    std::optional<int> volts = {};
};

// Names a case by its flag, cell and starting value in gtest's output.
void PrintTo(const StepCase& step, std::ostream* out) {
    *out << step.flag << " on " << step.cell << "=" << step.from;
}

class StepFlag : public MachineTest, public ::testing::WithParamInterface<StepCase> {};

// Written as the link writes a bit: byte 41 read, the flag's bit set, the byte written back;
// F72 in the same byte is left as it was.
TEST_P(StepFlag, ActsTheMomentItIsWrittenAndClearsItself) {
    const StepCase& step = GetParam();
    set(step.cell, step.from);
    set("F72", 1);
    machine.start();
    pc.writeBit(step.flag, true);

    // Byte 41 holding only 0x01 shows the step flag cleared itself while F72, its bit 0, was kept.
    EXPECT_EQ(pc.read(41), 0x01);
    const auto address = link::parseBoardAddress(step.cell);
    // Reads the byte the cell lives in through the PC's protocol.
    EXPECT_EQ(pc.read(static_cast<std::uint16_t>(address->byteNumber)), step.to);
    if (step.volts) {
        EXPECT_EQ(pc.readWord(1000), *step.volts);
    }
}

// Gains step by one within 0-255 and stop at the ends. Volts are raw x 1200 / 255 rounded: 235
// gives 1105.88, read as 1106, and 233 gives 1096.47, read as 1096.
INSTANTIATE_TEST_SUITE_P(
    Table, StepFlag,
    ::testing::Values(StepCase{"F75", "B53", 234, 235, 1106},
                      StepCase{"F76", "B53", 234, 233, 1096},
                      StepCase{"F75", "B53", 255, 255, 1200}, StepCase{"F76", "B53", 0, 0, 0},
                      StepCase{"F76", "B53", 1, 0, 0}, StepCase{"F77", "B1004", 75, 76},
                      StepCase{"F78", "B1004", 75, 74}, StepCase{"F77", "B1004", 255, 255},
                      StepCase{"F78", "B1004", 0, 0}),
    [](const auto& info) {
        const StepCase& c = info.param;
        return caseName(c.flag + " " + c.cell + " " + std::to_string(c.from));
    });

TEST_F(MachineTest, AppliedGainFollowsARawGainThePcWritesAndStepsGoOnWhenStopped) {
    machine.start();
    // A raw gain written straight to byte 53 also sets the applied volts in word 1000.
    pc.write(53, 128);
    EXPECT_EQ(pc.readWord(1000), 602);  // 128 x 1200 / 255 = 602.35

    machine.stop();
    // Even stopped, the step flags act and clear: B53 goes to 129 and B1004 from 0 to 1.
    pc.writeBit("F75", true);
    pc.writeBit("F77", true);
    EXPECT_EQ(cell("B53"), 129);
    EXPECT_EQ(pc.readWord(1000), 607);  // 607.06
    EXPECT_EQ(cell("B1004"), 1);
    EXPECT_EQ(pc.read(41), 0);
}

// The trend demo turns the gain and watches the PMT average follow: the tube's output climbs
// steeply with its high voltage.
TEST_F(MachineTest, PmtAverageFollowsTheGainSteeply) {
    set("B53", PmtModel::levelGain);
    machine.start();
    run(10s);
    const std::int64_t atLevelGain = cell("B1005");
    EXPECT_GE(atLevelGain, 25);
    EXPECT_LE(atLevelGain, 35);

    for (int press = 0; press < 20; ++press) pc.writeBit("F75", true);  // 254 raw, 1195 V
    run(10s);
    // At 254 raw the average must reach at least one and a half times its level-gain value.
    EXPECT_GE(cell("B1005"), atLevelGain * 3 / 2);

    set("B53", 106);
    run(10s);
    // At raw 106 the average falls to 2 or below.
    EXPECT_LE(cell("B1005"), 2);
}

TEST_F(MachineTest, CalibrationHoldsF34ForFiveSecondsWhileF42Forbids) {
    machine.start();
    run(1s);
    EXPECT_EQ(cell("F42"), 1);
    // The request clears itself at once; F34 shows the calibration running, and F42 drops for its
    // duration.
    pc.writeBit("F79", true);
    EXPECT_FALSE(pc.readBit("F79"));
    EXPECT_TRUE(pc.readBit("F34"));
    EXPECT_FALSE(pc.readBit("F42"));

    // This stops 1 ms short of the end. If the second request restarted the timer, F34 would still
    // be set after the next 1 ms.
    run(Machine::calibrationTime - 1ms);
    // A second request while one runs does not start it over.
    pc.writeBit("F79", true);
    EXPECT_FALSE(pc.readBit("F79"));
    EXPECT_TRUE(pc.readBit("F34"));

    // Only the fake clock is advanced here, yet the PC reads that follow see the calibration
    // ended.
    clock.advanceBy(1ms);
    EXPECT_FALSE(pc.readBit("F34"));
    EXPECT_TRUE(pc.readBit("F42"));
    EXPECT_EQ(pc.read(1002), 0);  // the input offset calibrated away
    EXPECT_EQ(pc.read(1003), 0);
}

TEST_F(MachineTest, AStoppedMachineRefusesCalibrationAndAStopEndsTheAllowance) {
    machine.start();
    machine.stop();
    pc.writeBit("F79", true);
    EXPECT_EQ(pc.read(36), 0);  // F34 not set
    EXPECT_FALSE(pc.readBit("F79"));
    EXPECT_FALSE(pc.readBit("F42"));

    // A stop during a calibration ends the allowance: F42 does not come back once the full time
    // has passed.
    machine.start();
    pc.writeBit("F79", true);
    machine.stop();
    run(Machine::calibrationTime);
    EXPECT_FALSE(pc.readBit("F34"));
    EXPECT_FALSE(pc.readBit("F42"));
}

TEST_F(MachineTest, ResetMaintAlarmClearsTheOffsetAlarmBitsAndItself) {
    set("B34", 0x80 | 0x30 | 0x01);
    set("B36", 0x01);
    machine.start();
    // 0x80 | 0x30 | 0x01 less the two offset alarm bits 0x30 is 0x81. B36.6 clears itself, leaving
    // B36 at 0x01.
    pc.writeBit("B36.6", true);
    EXPECT_EQ(pc.read(34), 0x81);
    EXPECT_EQ(pc.read(36), 0x01);
}

TEST_F(MachineTest, AlarmsStayAsTheyAreSetOrResetWhileTheMachineRuns) {
    set("F18", 1);
    set("W628", 5);
    set("F38", 1);
    set("B121", 0x30);
    set("B34", 0x30);
    machine.start();
    // The program's Alarm Reset.
    pc.writeBit("F18", false);
    pc.write(628, 0);
    pc.write(629, 0);
    run(1h);
    pc.read(628);
    EXPECT_EQ(cell("F18"), 0);
    EXPECT_EQ(cell("W628"), 0);
    EXPECT_EQ(cell("F38"), 1);
    EXPECT_EQ(cell("B121"), 0x30);
    EXPECT_EQ(cell("B34"), 0x30);
    EXPECT_EQ(cell("F34"), 0);
}

TEST(MachineInProcess, AdvancingThePortsFakeClockAdvancesWhatThePcReads) {
    Board board;
    link::ManualClock clock;
    InProcessBoardPort port(board, clock);
    Machine machine(board, clock);
    machine.start();
    ASSERT_EQ(port.open(), std::nullopt);
    clock.advanceBy(60s);

    // Read mode, then the four bytes of D1100 and of D1104.
    const std::vector<std::uint8_t> select{0xFF, 0x01};
    ASSERT_TRUE(port.write(select));
    // Attention and the read-mode byte are each answered 0x55.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(port.readByte(1s).byte, 0x55);
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t at = 1100; at < 1108; ++at) {
        // Each address goes high byte first; the board echoes the high byte and then answers with
        // the data byte.
        const std::vector<std::uint8_t> address{std::uint8_t(at >> 8), std::uint8_t(at & 0xFF)};
        ASSERT_TRUE(port.write(address));
        ASSERT_EQ(port.readByte(1s).byte, address[0]);
        bytes.push_back(port.readByte(1s).byte);
    }
    // Words are low byte first.
    const auto word = [&](int i) { return bytes[i] | bytes[i + 1] << 8; };
    // word(2) is W1102, the ten-thousands of D1100, above word(0), W1100; word(6) and word(4) do
    // the same for D1104. Together they must count the minute's 600 cans.
    EXPECT_EQ(word(2) * 10'000 + word(0) + word(6) * 10'000 + word(4), 600);
}

TEST(MachineLifetime, ADestroyedMachineLeavesAPlainBoard) {
    Board board;
    link::ManualClock clock;
    {
        Machine machine(board, clock);
        machine.start();
        // While alive, the machine is the board's observer; destroying it must detach it.
        ASSERT_EQ(board.observer(), &machine);
    }
    EXPECT_EQ(board.observer(), nullptr);
    ProtocolClient pc(board);
    // With no machine, F75 is a plain bit and stays set instead of clearing itself.
    pc.writeBit("F75", true);
    EXPECT_TRUE(pc.readBit("F75"));
}

}  // namespace
}  // namespace varnox::sim
