// The board's limit switch as the PC meets it: its modes byte by byte, the ready wait, the
// recall stepping, the configuration and the resolver on the fake clock.
#include <gtest/gtest.h>

#include <ostream>

#include "sim/LimitSwitch.h"

namespace varnox::sim {

// Lets gtest print a mismatched Edge; the unary plus prints the uint8_t state as a number rather
// than as a character.
void PrintTo(const LimitSwitch::Edge& edge, std::ostream* out) {
    *out << "{state " << +edge.state << ", position " << edge.position << "}";
}

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Edge = LimitSwitch::Edge;

// 0x55 is both the PC's filler byte and the board's usual answer.
constexpr std::uint8_t ack = 0x55;
const Bytes none{};

// A board with its limit switch on a fake clock, and the PC's side of the exchanges.
class PlsRig : public ::testing::Test {
protected:
    Board board;
    link::ManualClock clock;
    LimitSwitch pls{board, clock};

    // Feeds the bytes one at a time and gathers every answer in order. A byte the board leaves
    // unanswered adds nothing, so the result can be shorter than the input.
    Bytes send(const Bytes& bytes) {
        Bytes answers;
        for (const std::uint8_t byte : bytes) board.receive(byte, answers);
        return answers;
    }
    // Attention, then the mode byte, each answered 0x55.
    void select(std::uint8_t mode) {
        EXPECT_EQ(send({Board::attentionByte, mode}), (Bytes{ack, ack})) << "mode " << +mode;
    }
    // Every byte answered 0x55, then a ready wait that finds the switch ready at once.
    void command(std::uint8_t mode, const Bytes& bytes) {
        select(mode);
        EXPECT_EQ(send(bytes), Bytes(bytes.size(), ack)) << "mode " << +mode;
        // The ready query 0x38 is answered 0x55, the next filler is answered with the ready value,
        // and a last filler closes the wait.
        EXPECT_EQ(send({LimitSwitch::readyQuery, ack, ack}), (Bytes{ack, LimitSwitch::ready, ack}));
    }
    // Two fillers bring the value low byte first: 0x2C then 0x01 is 44 | 256 = 300. The -1 marks a
    // board that did not answer both.
    int readValue(LimitSwitch::Value value) {
        select(static_cast<std::uint8_t>(value));
        const Bytes answers = send({ack, ack});
        return answers.size() == 2 ? answers[0] | answers[1] << 8 : -1;
    }
    // The whole answer, with the position's high byte as the board sent it.
    Edge recall(std::uint8_t channel, std::uint8_t* high = nullptr) {
        select(LimitSwitch::recallMode);
        const Bytes answers = send({channel, ack, ack, ack});
        if (answers.size() != 4 || answers[0] != ack) {
            ADD_FAILURE() << "recall of channel " << +channel << " answered " << answers.size()
                          << " bytes";
            return {};
        }
        if (high != nullptr) *high = answers[3];
        return {answers[1], static_cast<std::uint16_t>(answers[2] | answers[3] << 8)};
    }
    // The last byte 1 marks a setpoint pair. Positions go low byte first, so on=300 is sent as
    // 0x2C, 0x01.
    void single(std::uint8_t channel, std::uint16_t on, std::uint16_t off) {
        command(LimitSwitch::setpointMode, {channel, std::uint8_t(on & 0xFF), std::uint8_t(on >> 8),
                                            std::uint8_t(off & 0xFF), std::uint8_t(off >> 8), 1});
    }
};

// ---- each mode, byte by byte ----------------------------------------------------------

struct Step {
    std::uint8_t in;
    Bytes out;
};

struct WireCase {
    std::string name;
    std::vector<Step> steps;
    // The switch's event log expected after the steps; empty unless a command changed something.
    std::vector<std::string> events = {};
    // Runs against the switch before the first byte, giving the read cases a known value to
    // answer.
    std::function<void(LimitSwitch&)> setup = {};
};

class PlsWire : public PlsRig, public ::testing::WithParamInterface<WireCase> {};

// Each byte goes through the one-argument receive, so the answers are checked byte by byte rather
// than as a whole exchange.
TEST_P(PlsWire, AnswersEachByteAndNotesWhatThePcProgrammed) {
    if (GetParam().setup) GetParam().setup(pls);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        EXPECT_EQ(board.receive(step.in), step.out) << "step " << i << ", byte sent " << +step.in;
    }
    EXPECT_EQ(pls.events(), GetParam().events);
}

// The ready wait after a changing command, answered ready at the first poll.
const std::vector<Step> readyWait{{0x38, {ack}}, {0x55, {0x00}}, {0x55, {ack}}};

// A changing command: attention, mode and payload each answered 0x55, then the ready wait finding
// ready at the first poll.
std::vector<Step> changing(std::uint8_t mode, const Bytes& bytes) {
    std::vector<Step> steps{{0xFF, {ack}}, {mode, {ack}}};
    for (const std::uint8_t byte : bytes) steps.push_back({byte, {ack}});
    steps.insert(steps.end(), readyWait.begin(), readyWait.end());
    return steps;
}

// Mode 12 answers each filler with the next upload byte: 8 first, then eighteen zeros on a fresh
// switch. The twentieth filler starts again at byte 0.
std::vector<Step> uploadSteps() {
    std::vector<Step> steps{{0xFF, {ack}}, {12, {ack}}};
    for (int i = 0; i < 19; ++i) steps.push_back({ack, {std::uint8_t(i == 0 ? 8 : 0)}});
    steps.push_back({ack, {8}});  // and over again
    return steps;
}

// Appends more steps to a copy of the first list.
std::vector<Step> then(std::vector<Step> first, const std::vector<Step>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Worked bytes from the table: 0x68, 0x01 is 360, the default scale factor, and a third filler
// starts over at the low byte; 0x05, 0x01 is 261; 0xE8, 0x03 is 1000; 0xD0, 0x02 is 720. In the
// last case, once the ready wait is over, 0x01 and a filler draw no answer. Only a new 0x38 or an
// attention byte is answered after that.
INSTANTIATE_TEST_SUITE_P(
    Table, PlsWire,
    ::testing::Values(
        WireCase{"ReadScaleFactorLowByteFirstOverAndOver",
                 {{0xFF, {ack}}, {24, {ack}}, {ack, {0x68}}, {ack, {0x01}}, {ack, {0x68}}}},
        WireCase{"ReadOffset",
                 {{0xFF, {ack}}, {40, {ack}}, {ack, {0x2C}}, {ack, {0x01}}},
                 {},
                 [](LimitSwitch& p) { ASSERT_FALSE(p.setOffset(300)); }},
        WireCase{"ReadPosition",
                 {{0xFF, {ack}}, {72, {ack}}, {ack, {0x05}}, {ack, {0x01}}},
                 {},
                 [](LimitSwitch& p) { ASSERT_FALSE(p.setPosition(261)); }},
        WireCase{"ReadSpeed",
                 {{0xFF, {ack}}, {88, {ack}}, {ack, {0xE8}}, {ack, {0x03}}},
                 {},
                 [](LimitSwitch& p) { ASSERT_FALSE(p.setSpeed(1000)); }},
        WireCase{"WriteScaleFactor", changing(26, {0xD0, 0x02}), {"scale 720"}},
        WireCase{"WriteOffsetTakesFFAsItsLowByte", changing(42, {0xFF, 0x00}), {"offset 255"}},
        WireCase{"SingleSetpoint",
                 changing(27, {3, 100, 0, 0x2C, 0x01, 1}),
                 {"single ch3 on=100 off=300"}},
        WireCase{"ClearChannel", changing(27, {0, 0, 0, 0, 0, 0}), {"clear ch0"}},
        WireCase{"PulseTrainTakesFFAsData",
                 changing(43, {0, 0, 0, 0xFF, 105, 0}),
                 {"pulse ch0 start=0 on=255 off=105"}},
        WireCase{
            "ConfigBlockThree", changing(91, {1, 2, 3, 4, 5, 6}), {"config block 3: 1 2 3 4 5 6"}},
        WireCase{"ConfigUploadAnswersNineteenBytesThenStartsOver", uploadSteps()},
        WireCase{"RecallOfAnEmptyChannelIsNoSetpoint",
                 {{0xFF, {ack}}, {9, {ack}}, {5, {ack}}, {ack, {2}}, {ack, {0}}, {ack, {0}}}},
        WireCase{"AfterTheCommandOnlyReadyQueriesAndAttentionCount",
                 then(changing(42, {10, 0}), {{0x01, none},
                                              {0x55, none},
                                              {0x38, {ack}},
                                              {0x38, {ack}},
                                              {0x55, {0x00}},
                                              {0x55, {ack}},
                                              {0xFF, {ack}},
                                              {40, {ack}},
                                              {ack, {10}}}),
                 {"offset 10"}}),
    [](const auto& info) { return info.param.name; });

// ---- the ready wait -------------------------------------------------------------------

TEST_F(PlsRig, ABusySwitchAnswersBusyNTimesAfterEachChangeThenReady) {
    // Each change re-arms the busy count: after every offset write, two polls answer 0x55 (busy)
    // before the third answers ready (0x00).
    pls.faults().busyPolls = 2;
    for (const int offset : {10, 20}) {
        select(LimitSwitch::writeOffsetMode);
        EXPECT_EQ(send({std::uint8_t(offset), 0}), (Bytes{ack, ack}));
        EXPECT_EQ(send({0x38, 0x55, 0x38, 0x55, 0x38, 0x55, 0x55}),
                  (Bytes{ack, 0x55, ack, 0x55, ack, 0x00, ack}))
            << "offset " << offset;
    }
    // Reads have no ready wait and use up nothing.
    EXPECT_EQ(readValue(LimitSwitch::Value::Offset), 20);
}

TEST_F(PlsRig, ASwitchBusyForeverNeverSaysReadyButStillTookTheCommandAndHearsAttention) {
    // The switch still takes the value and logs it; only the ready answer is withheld, for as many
    // polls as are sent.
    pls.faults().busyForever = true;
    select(LimitSwitch::writeScaleFactorMode);
    send({0xD0, 0x02});
    for (int i = 0; i < 100; ++i) ASSERT_EQ(send({0x38, 0x55}), (Bytes{ack, 0x55})) << i;
    EXPECT_EQ(readValue(LimitSwitch::Value::ScaleFactor), 720);
    EXPECT_EQ(pls.events(), std::vector<std::string>{"scale 720"});
}

// ---- recall ---------------------------------------------------------------------------

TEST_F(PlsRig, RecallsStepThroughASingleSetpointOnThenOffThenOver) {
    // Recalls cycle ON, OFF and back to ON, each reporting its edge's position.
    single(3, 100, 300);
    EXPECT_EQ(recall(3), (Edge{1, 100}));
    EXPECT_EQ(recall(3), (Edge{0, 300}));
    EXPECT_EQ(recall(3), (Edge{1, 100}));
}

TEST_F(PlsRig, SetpointsAddedWithoutAClearAreSteppedInTheOrderProgrammed) {
    // A second single on the same channel appends a pair. The five recalls run through both pairs'
    // four edges and then wrap to the first.
    single(2, 10, 20);
    single(2, 200, 250);
    std::vector<Edge> edges;
    for (int i = 0; i < 5; ++i) edges.push_back(recall(2));
    EXPECT_EQ(edges, (std::vector<Edge>{{1, 10}, {0, 20}, {1, 200}, {0, 250}, {1, 10}}));
    EXPECT_EQ(pls.describeChannel(2), "ch2 single on=10 off=20, on=200 off=250");
}

TEST_F(PlsRig, AnyOtherModeSelectOrAnotherChannelStartsTheSteppingOver) {
    // The recall helper selects recall mode every time, so only a different mode or a different
    // channel resets the stepping. A bare attention byte leaves it where it was, hence OFF at 300
    // after it.
    single(3, 100, 300);
    single(4, 5, 6);
    EXPECT_EQ(recall(3), (Edge{1, 100}));
    readValue(LimitSwitch::Value::Position);
    EXPECT_EQ(recall(3), (Edge{1, 100}));
    // Even a mode the board does not know.
    send({0xFF, 0x07});
    EXPECT_EQ(recall(3), (Edge{1, 100}));
    EXPECT_EQ(recall(4), (Edge{1, 5}));
    EXPECT_EQ(recall(3), (Edge{1, 100}));
    // Attention alone, as the PC's probe sends it, is no command.
    send({0xFF});
    EXPECT_EQ(recall(3), (Edge{0, 300}));
}

TEST_F(PlsRig, PulseTrainsEmptyAndUnknownChannelsRecallAsNoSetpoint) {
    // Channel 0 holds the sync pulse train from the start.
    EXPECT_EQ(pls.describeChannel(0), "ch0 pulse start=0 on=15 off=15");
    // Channel 0's pulse train, empty channel 7 and channel 8, which does not exist, all answer
    // state 2 at 0; only channel 8 is logged as refused.
    EXPECT_EQ(recall(0), (Edge{2, 0}));
    EXPECT_EQ(recall(7), (Edge{2, 0}));
    EXPECT_EQ(recall(8), (Edge{2, 0}));
    EXPECT_EQ(pls.events(), std::vector<std::string>{"refused recall ch8: no channel 8"});
}

TEST_F(PlsRig, TheRecallFaultAnswersPositionHighByte17WithTheStepGoingOn) {
    // The fault replaces only the high byte, with 17, and the ON/OFF stepping carries on
    // underneath it. After ON and OFF, the third recall is ON again at 0x0102.
    single(1, 0x0102, 0x0150);
    pls.faults().recallHighByte = true;
    std::uint8_t high = 0;
    EXPECT_EQ(recall(1, &high).state, 1);
    EXPECT_EQ(high, 17);
    EXPECT_EQ(recall(1, &high).state, 0);
    EXPECT_EQ(high, 17);
    pls.faults().recallHighByte = false;
    EXPECT_EQ(recall(1), (Edge{1, 0x0102}));
}

// ---- configuration --------------------------------------------------------------------

TEST_F(PlsRig, TheFourBlocksLandInTheUploadWhereThePcReadsThemBack) {
    // Upload bytes 10-18 hold what the board had; the download does not reach them.
    for (std::size_t i = 10; i < 19; ++i) pls.setConfig(i, std::uint8_t(i));
    // Block b carries values from 100 + 6b onward, so block 0 holds 100-105 and block 3 holds
    // 118-123.
    for (std::uint8_t block = 0; block < 4; ++block) {
        Bytes values;
        for (std::uint8_t i = 0; i < 6; ++i) values.push_back(std::uint8_t(100 + 6 * block + i));
        command(LimitSwitch::configBlockModes[block], values);
    }
    // Download bytes 5, 10-17 and 19-23 (105, 110-117 and 119-123 here) appear nowhere in the
    // upload.
    select(LimitSwitch::configUploadMode);
    // Download 18 (channels) -> 0, 0 (program) -> 1, 1-4 and 6-9 (advances) -> 2-9.
    EXPECT_EQ(send(Bytes(19, ack)), (Bytes{118, 100, 101, 102, 103, 104, 106, 107, 108, 109, 10, 11,
                                           12, 13, 14, 15, 16, 17, 18}));
}

// ---- the resolver ---------------------------------------------------------------------

TEST_F(PlsRig, PositionIsRawLessOffsetModuloScaleAsTheResolverTurns) {
    // At 60 rpm the resolver turns once a second, so 500 ms is half of the default 360 divisions:
    // 180.
    ASSERT_FALSE(pls.setSpeed(60));  // a turn a second
    clock.advanceBy(500ms);
    EXPECT_EQ(readValue(LimitSwitch::Value::Position), 180);
    // The offset subtracts: 180 - 10 = 170.
    command(LimitSwitch::writeOffsetMode, {10, 0});
    EXPECT_EQ(readValue(LimitSwitch::Value::Position), 170);
    // The hour adds 3600 whole turns, and the extra quarter brings raw to 270, so 270 - 10 = 260.
    clock.advanceBy(1h + 250ms);  // whole turns, then a quarter more
    EXPECT_EQ(readValue(LimitSwitch::Value::Position), 260);
    // Raw 0 is under the offset: the position wraps past 0.
    clock.advanceBy(250ms);
    // Raw has completed the turn and stands at 0, so 0 - 10 wraps to 360 - 10 = 350.
    EXPECT_EQ(pls.position(), 350);
}

// 60 rpm for 250 ms gives 90 divisions, then 120 rpm for 250 ms adds 180, for 270. The new speed
// runs on from the current angle, and speed 0 freezes it there.
TEST_F(PlsRig, ASpeedChangeTurnsOnFromWhereTheResolverStands) {
    ASSERT_FALSE(pls.setSpeed(60));
    clock.advanceBy(250ms);
    ASSERT_FALSE(pls.setSpeed(120));
    clock.advanceBy(250ms);
    EXPECT_EQ(pls.position(), 270);
    ASSERT_FALSE(pls.setSpeed(0));
    clock.advanceBy(10min);
    EXPECT_EQ(pls.position(), 270);
    EXPECT_EQ(readValue(LimitSwitch::Value::Speed), 0);
}

// Half a turn read under scale factor 720 is 360: the position is the same angle counted in the
// current number of divisions.
TEST_F(PlsRig, TheScaleFactorDividesTheSameAngle) {
    ASSERT_FALSE(pls.setSpeed(60));
    clock.advanceBy(500ms);
    command(LimitSwitch::writeScaleFactorMode, {0xD0, 0x02});
    EXPECT_EQ(readValue(LimitSwitch::Value::Position), 360);
}

// Position 100 under offset 350 would need raw 450, past a 360 turn, yet the reading still comes
// back as 100.
TEST_F(PlsRig, SettingThePositionHoldsUnderTheOffsetAndAtTheFastestSpeed) {
    ASSERT_FALSE(pls.setOffset(350));
    ASSERT_FALSE(pls.setPosition(100));
    EXPECT_EQ(readValue(LimitSwitch::Value::Position), 100);
    // 65535 rpm for half a minute past the hour is 32767.5 turns: half a turn on.
    ASSERT_FALSE(pls.setScaleFactor(65535));
    ASSERT_FALSE(pls.setOffset(0));
    ASSERT_FALSE(pls.setPosition(0));
    ASSERT_FALSE(pls.setSpeed(65535));
    clock.advanceBy(1h + 30s);
    // Half a turn of 65535 divisions is 32767.5, which reads as 32767.
    EXPECT_EQ(pls.position(), 32767);
}

// ---- what the board refuses -----------------------------------------------------------

struct RefusedCase {
    std::string name;
    std::uint8_t mode;
    Bytes bytes;
    std::string event;
};

class PlsRefuses : public PlsRig, public ::testing::WithParamInterface<RefusedCase> {};

// The PC sees the usual answers and the ready wait; nothing changes; the log says why.
TEST_P(PlsRefuses, ACommandNoRealSwitchCouldTakeButAnswersItAsAny) {
    single(5, 1, 2);
    pls.clearEvents();
    std::vector<LimitSwitch::Channel> before;
    for (int ch = 0; ch < 8; ++ch) before.push_back(pls.channel(ch));

    command(GetParam().mode, GetParam().bytes);

    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(pls.channel(ch), before[ch]) << "channel " << ch;
    EXPECT_EQ(pls.scaleFactor(), 360);
    EXPECT_EQ(pls.offset(), 0);
    EXPECT_EQ(pls.events(), std::vector<std::string>{GetParam().event});
}

// Worked values: 0x68, 0x01 is 360, one full turn at the default scale, so it is refused as an
// offset, a setpoint and a pulse start. Channels run 0-7. ON 7 plus OFF 4 is 11, which does not
// divide 360.
INSTANTIATE_TEST_SUITE_P(
    Table, PlsRefuses,
    ::testing::Values(
        RefusedCase{
            "ScaleFactorZero", 26, {0, 0}, "refused scale 0: the scale factor must be 1 to 65535"},
        RefusedCase{"OffsetOfAWholeTurn",
                    42,
                    {0x68, 0x01},
                    "refused offset 360: offset 360 is not below the scale factor 360"},
        RefusedCase{"SetpointOnChannel8",
                    27,
                    {8, 1, 0, 2, 0, 1},
                    "refused single ch8 on=1 off=2: no channel 8"},
        RefusedCase{"SetpointAtTheScaleFactor",
                    27,
                    {5, 10, 0, 0x68, 0x01, 1},
                    "refused single ch5 on=10 off=360: setpoint 360 is not below the scale "
                    "factor 360"},
        RefusedCase{"ClearWithPositions",
                    27,
                    {5, 1, 0, 0, 0, 0},
                    "refused channel command 5 1 0 0 0 0: neither a setpoint pair (last byte 1) "
                    "nor a clear (all 0 after the channel)"},
        RefusedCase{"UnknownChannelCommand",
                    27,
                    {5, 1, 0, 2, 0, 2},
                    "refused channel command 5 1 0 2 0 2: neither a setpoint pair (last byte 1) "
                    "nor a clear (all 0 after the channel)"},
        RefusedCase{"ClearChannel9", 27, {9, 0, 0, 0, 0, 0}, "refused clear ch9: no channel 9"},
        RefusedCase{"PulseWithNoOnDivisions",
                    43,
                    {0, 0, 0, 0, 5, 0},
                    "refused pulse ch0 start=0 on=0 off=5: the ON and OFF divisions must be 1 "
                    "to 255"},
        RefusedCase{"PulseNotDividingTheTurn",
                    43,
                    {0, 0, 0, 7, 4, 0},
                    "refused pulse ch0 start=0 on=7 off=4: ON + OFF divisions 11 do not divide "
                    "the scale factor 360"},
        RefusedCase{"PulseStartingAtTheScaleFactor",
                    43,
                    {0, 0x68, 0x01, 5, 5, 0},
                    "refused pulse ch0 start=360 on=5 off=5: start 360 is not below the scale "
                    "factor 360"},
        RefusedCase{"PulseWithALastByte",
                    43,
                    {0, 0, 0, 5, 5, 1},
                    "refused pulse ch0 start=0 on=5 off=5: last byte 1 is not 0"}),
    [](const auto& info) { return info.param.name; });

// Seventeen pairs are sent to channel 6. The sixteen with i = 0-15 are kept, and the seventeenth,
// on=16 off=116, is refused.
TEST_F(PlsRig, AChannelTakesSixteenSetpointPairsAndRefusesTheNext) {
    for (std::uint16_t i = 0; i < 17; ++i) single(6, i, i + 100);
    EXPECT_EQ(pls.channel(6).setpoints.size(), 16u);
    EXPECT_EQ(pls.events().back(),
              "refused single ch6 on=16 off=116: ch6 holds 16 setpoint pairs "
              "already");
}

// ---- attachment -----------------------------------------------------------------------

TEST(PlsAttachment, ABoardOutlivingItsSwitchDropsTheModeAndForgetsTheModeBytes) {
    Board board;
    link::ManualClock clock;
    {
        // Built in an inner scope so that it is destroyed while the board is part-way through a
        // setpoint command.
        LimitSwitch pls(board, clock);
        board.receive(0xFF);
        board.receive(LimitSwitch::setpointMode);
        board.receive(3);
    }
    // Mid-command the rest would have reached the switch; now the board waits for attention.
    EXPECT_EQ(board.receive(0x00), none);
    EXPECT_EQ(board.receive(0xFF), Bytes{ack});
    EXPECT_EQ(board.receive(24), Bytes{Board::unknownMode});
    // Memory modes are untouched.
    EXPECT_EQ(board.receive(0xFF), Bytes{ack});
    EXPECT_EQ(board.receive(0x01), Bytes{ack});
}

}  // namespace
}  // namespace varnox::sim
