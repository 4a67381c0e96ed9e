// The link's limit-switch commands against the simulated limit switch: the bytes each
// command puts on the wire, the checks that refuse a command before it programs anything,
// the ready wait, and round trips where what the PC writes is what the board holds and
// answers back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "../support/LinkFixture.h"
#include "sim/LimitSwitch.h"
#include "sim/ModeHandler.h"

namespace varnox::testing {
namespace {

using link::Answer;
using link::Buttons;
using link::Icon;
using link::Message;
using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::string>;
using Messages = std::vector<Message>;
using Command = std::function<bool(link::RSComm&)>;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Attention and the mode byte.
Bytes select(std::uint8_t modeByte) {
    return {0xFF, modeByte};
}

// A 16-bit value: two polls, answered by the low and the high byte.
Bytes valueRead(std::uint8_t modeByte) {
    return join({select(modeByte), {0x55, 0x55}});
}

const Bytes scaleRead = valueRead(0x18);
const Bytes offsetRead = valueRead(0x28);
const Bytes positionRead = valueRead(0x48);
// The query, the poll the board answers 0x00 once ready, and the byte that closes the wait.
const Bytes readyWait{0x38, 0x55, 0x55};

// A command that changes the switch: its bytes, each answered 0x55, then the ready wait.
Bytes changing(std::uint8_t modeByte, const Bytes& bytes) {
    return join({select(modeByte), bytes, readyWait});
}

Message readyBox() {
    return {"Cannot Determine PLS READY Mode Within Target Board.",
            "WARNING - Communication Error!", Icon::Critical, Buttons::RetryCancel};
}

Message warning(const std::string& text, const std::string& title) {
    return {text, title, Icon::Warning, Buttons::Ok};
}

// Refusal texts end with what the refusal means for the switch.
Message singleSetpointBox(const std::string& reason) {
    return warning(reason + "\r\n\r\nChannel can not be programmed.", "PLS Single Setpoint");
}
Message pulseTrainBox(const std::string& reason) {
    return warning(reason + "\r\n\r\nPLS Channel will not be Programmed.", "PLS Pulse Train");
}
Message offsetBox(const std::string& reason) {
    return warning(reason + "\r\n\r\nPLS Offset will not be Programmed.", "Set PLS Offset");
}
Message noChannelBox(int channel, const std::string& title) {
    return warning("PLS Channel " + std::to_string(channel) +
                       " does not exist (0-7).\r\n\r\nThe PLS will not be Programmed.",
                   title);
}
Message configBox(const std::string& reason) {
    return warning(reason + "\r\n\r\nThe PLS Configuration will not be Programmed.",
                   "PLS Configuration");
}

// A valid download: program 1, the advances 10 to 17, 8 channels.
link::LimitSwitch::ConfigDownload goodConfig() {
    return {1, 10, 11, 12, 13, 0, 14, 15, 16, 17, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0};
}

// A value mode that answers every poll with the next of some fixed bytes, for values the
// simulated switch never holds.
class FixedAnswerMode final : public sim::ModeHandler {
public:
    explicit FixedAnswerMode(Bytes answers) : m_answers(std::move(answers)) {}
    void receive(std::uint8_t, std::vector<std::uint8_t>& answers) override {
        answers.push_back(m_answers[m_next++ % m_answers.size()]);
    }
    bool atCommandBoundary() const override { return true; }

private:
    Bytes m_answers;
    std::size_t m_next = 0;
};

class PlsThroughTheLink : public LinkFixture {
protected:
    void SetUp() override { goOnline(); }

    // Runs one command of a table on a clean wire and event list and returns the boxes it
    // showed: the first is cancelled if it offers Retry, the others answered OK.
    Messages boxesFrom(const std::function<void()>& command, std::size_t boxesToAnswer = 1) {
        prompter.clear();
        port.clearWire();
        pls.clearEvents();
        prompter.respond([](const Message& box) {
            return box.buttons == Buttons::RetryCancel ? Answer::Cancel : Answer::Ok;
        });
        for (std::size_t i = 1; i < boxesToAnswer; ++i) prompter.answer(Answer::Ok);
        command();
        Messages shown = prompter.messages();
        prompter.clear();
        return shown;
    }

    sim::LimitSwitch pls{board, clock};
};

// ---- the bytes on the wire ------------------------------------------------------------

// Every command selects its own mode and leaves none behind, so the memory read after it
// selects read mode again.
TEST_F(PlsThroughTheLink, EachCommandSendsItsBytesAndLeavesNoModeSelected) {
    ASSERT_FALSE(pls.setOffset(10));
    ASSERT_FALSE(pls.setPosition(100));
    ASSERT_FALSE(pls.setSingleSetpoint(5, 300, 20));
    struct Case {
        const char* command;
        Command run;
        Bytes sent;
    };
    const Case cases[] = {
        {"PLSScaleFactor", [](auto& rs) { return rs.PLSScaleFactor() == "360"; }, scaleRead},
        {"PLSOffset", [](auto& rs) { return rs.PLSOffset() == "10"; }, offsetRead},
        {"PLSPos", [](auto& rs) { return rs.PLSPos() == "100"; }, positionRead},
        {"PLSRpm", [](auto& rs) { return rs.PLSRpm() == "0"; }, valueRead(0x58)},
        {"SetPLSOffset", [](auto& rs) { return rs.SetPLSOffset(0); },
         join({offsetRead, positionRead, scaleRead, changing(0x2A, {110, 0})})},
        {"ClearPLSChan", [](auto& rs) { return rs.ClearPLSChan(2); },
         changing(0x1B, {2, 0, 0, 0, 0, 0})},
        {"SingleSetpoint", [](auto& rs) { return rs.SingleSetpoint(3, 300, 20, false); },
         join({scaleRead, changing(0x1B, {3, 0x2C, 0x01, 20, 0, 1})})},
        {"SingleSetpoint clearing first", [](auto& rs) { return rs.SingleSetpoint(4, 1, 2, true); },
         join({scaleRead, changing(0x1B, {4, 0, 0, 0, 0, 0}), changing(0x1B, {4, 1, 0, 2, 0, 1})})},
        {"PulseTrain", [](auto& rs) { return rs.PulseTrain(1, 6, 4, 300); },
         join({scaleRead, changing(0x2B, {1, 0x2C, 0x01, 6, 4, 0})})},
        {"RecallChannel",
         [](auto& rs) {
             return rs.RecallChannel(5) && rs.ChannelRecallState() == 1 &&
                    rs.ChannelRecallPos() == 300;
         },
         join({select(0x09), {5, 0x55, 0x55, 0x55}})},
        {"PLSConfigDownload", [](auto& rs) { return rs.PLSConfigDownload(goodConfig(), 360); },
         join({changing(0x3B, {1, 10, 11, 12, 13, 0}), changing(0x4B, {14, 15, 16, 17, 0, 0}),
               changing(0x5B, {0, 0, 0, 0, 0, 0}), changing(0x6B, {8, 0, 0, 0, 0, 0}),
               changing(0x1A, {0x68, 0x01})})},
        {"PLSConfigUpload", [](auto& rs) { return rs.PLSConfigUpload()[2] == 10; },
         join({select(0x0C), Bytes(19, 0x55)})},
    };

    rs.RSRead("B34");  // read mode, for the first command to forget
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        port.clearWire();
        EXPECT_TRUE(c.run(rs));
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(rs.plcMode(), 0);

        port.clearWire();
        rs.RSRead("B34");
        EXPECT_EQ(sent(), (Bytes{0xFF, 0x01, 0x00, 0x22}));
    }
    EXPECT_TRUE(prompter.shown().empty());
}

// ---- the ready wait -------------------------------------------------------------------

TEST_F(PlsThroughTheLink, ABusySwitchDelaysTheLinkAndOneBusyForeverRaisesItsReadyBox) {
    pls.faults().busyPolls = 2;
    EXPECT_TRUE(rs.ClearPLSChan(2));
    // Each busy answer makes the link ask again from the query.
    EXPECT_EQ(sent(),
              join({select(0x1B), {2, 0, 0, 0, 0, 0}, {0x38, 0x55, 0x38, 0x55}, readyWait}));

    pls.faults().busyForever = true;
    prompter.answer(Answer::Retry);
    prompter.answer(Answer::Cancel);
    port.clearWire();
    EXPECT_FALSE(rs.ClearPLSChan(2));

    // The deadline is looked at between two polls, so the box rises within one poll of it.
    const link::Duration poll = 4 * port.byteTime();
    const link::Duration waitStarted = timesSent(0x38, link::Duration::zero()).front();
    ASSERT_EQ(prompter.messages(), (Messages{readyBox(), readyBox()}));
    const link::Duration firstBox = prompter.shown()[0].at - waitStarted;
    EXPECT_GT(firstBox, 3s);
    EXPECT_LE(firstBox, 3s + poll);
    const link::Duration afterRetry = prompter.shown()[1].at - prompter.shown()[0].at;
    EXPECT_GT(afterRetry, 2s);
    EXPECT_LE(afterRetry, 2s + poll);

    // Cancel fails the link but, unlike the mode box, neither closes the port nor takes the
    // program offline; the callers do that.
    EXPECT_TRUE(rs.CommError);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(rs.OnlineMode);
    EXPECT_EQ(rs.plcMode(), 0);
    port.clearWire();
    EXPECT_EQ(rs.PLSPos(), "-9999");
    EXPECT_TRUE(sent().empty());
}

// A multi-step command stops at the step whose ready wait the user gave up on.
TEST_F(PlsThroughTheLink, ACommandWhoseReadyWaitIsCancelledGoesNoFurther) {
    pls.faults().busyForever = true;
    struct Case {
        const char* command;
        Command run;
        Events programmed;
        Messages boxes;
    };
    const Case cases[] = {
        {"PLSConfigDownload", [](auto& rs) { return rs.PLSConfigDownload(goodConfig(), 360); },
         Events{"config block 1: 1 10 11 12 13 0"}, Messages{readyBox()}},
        {"SingleSetpoint clearing first",
         [](auto& rs) { return rs.SingleSetpoint(3, 10, 20, true); }, Events{"clear ch3"},
         Messages{readyBox()}},
        {"PulseTrain", [](auto& rs) { return rs.PulseTrain(3, 5, 5, 0); },
         Events{"pulse ch3 start=0 on=5 off=5"},
         Messages{readyBox(),
                  {"Error Encountered while Programming Pulse Train.\r\n\r\n"
                   "PLS Channel will not be Programmed.",
                   "PLS Pulse Train", Icon::Information, Buttons::Ok}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        rs.CommError = false;  // as going online again does
        bool result = true;
        EXPECT_EQ(boxesFrom([&] { result = c.run(rs); }, c.boxes.size()), c.boxes);
        EXPECT_FALSE(result);
        EXPECT_EQ(pls.events(), c.programmed);
    }
}

// A board that falls silent in the ready wait: once the user gives up in the no-reply box
// (after the ready wait's own 3 s have passed) no ready box follows it.
TEST_F(PlsThroughTheLink, AReadyWaitGivenUpInTheNoReplyBoxAsksNothingMore) {
    pls.faults().busyForever = true;
    // Busy for two seconds, then silent: the no-reply box comes after the 3 s deadline.
    board.setLog([this, start = clock.now()](sim::Direction, std::uint8_t) {
        if (clock.now() - start > std::chrono::seconds(2)) board.faults().silent = true;
    });
    prompter.answer(Answer::Cancel);

    EXPECT_FALSE(rs.ClearPLSChan(3));

    EXPECT_EQ(prompter.messages(), Messages{noReplyBox()});
    EXPECT_TRUE(rs.CommError);
}

// ---- values and configuration ---------------------------------------------------------

TEST_F(PlsThroughTheLink, ValueAndConfigurationReadsSayWhetherTheLinkFailed) {
    pls.setConfig(2, 10);
    const link::BoardRead scale = rs.readLimitSwitch(link::LimitSwitch::Value::ScaleFactor);
    EXPECT_EQ(scale.value, 360);
    EXPECT_FALSE(scale.linkFailed);
    const auto config = rs.readLimitSwitchConfig();
    ASSERT_TRUE(config.values);
    EXPECT_EQ((*config.values)[2], 10);

    board.faults().silent = true;
    prompter.answer(Answer::Cancel);
    prompter.answer(Answer::Ok);
    const link::BoardRead position = rs.readLimitSwitch(link::LimitSwitch::Value::Position);
    EXPECT_FALSE(position.value);
    EXPECT_TRUE(position.linkFailed);
    const auto failedConfig = rs.readLimitSwitchConfig();
    EXPECT_FALSE(failedConfig.values);
    EXPECT_TRUE(failedConfig.linkFailed);
    EXPECT_EQ(prompter.messages(),
              (Messages{noReplyBox(),
                        warning("Not able to Upload Configuration from PLS.", "PLS Upload")}));
}

TEST_F(PlsThroughTheLink, ASilentBoardReadsAsMinus9999OnceTheUserGivesUp) {
    board.faults().silent = true;
    prompter.answer(Answer::Cancel);

    EXPECT_EQ(rs.PLSScaleFactor(), "-9999");

    EXPECT_EQ(prompter.messages(), Messages{noReplyBox()});
    EXPECT_TRUE(rs.CommError);
    EXPECT_EQ(rs.plcMode(), 0);
}

TEST_F(PlsThroughTheLink, AnUploadCutShortIsReportedAndKeepsTheRestOfTheLastUpload) {
    for (std::size_t i = 0; i < 19; ++i) pls.setConfig(i, static_cast<std::uint8_t>(i + 1));
    const link::LimitSwitch::ConfigUpload first = rs.PLSConfigUpload();
    for (std::size_t i = 0; i < 19; ++i) pls.setConfig(i, static_cast<std::uint8_t>(100 + i));
    // The board hangs after the select and five configuration bytes.
    board.faults().silentAfter = board.bytesReceived() + 2 + 5;
    prompter.answer(Answer::Cancel);
    prompter.answer(Answer::Ok);

    const link::LimitSwitch::ConfigUpload second = rs.PLSConfigUpload();

    EXPECT_EQ(prompter.messages(),
              (Messages{noReplyBox(),
                        warning("Not able to Upload Configuration from PLS.", "PLS Upload")}));
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(first[i], i + 1) << "index " << i;
        EXPECT_EQ(second[i], i < 5 ? 100 + i : i + 1) << "index " << i;
    }
    EXPECT_TRUE(rs.CommError);
}

TEST_F(PlsThroughTheLink, ADownloadedConfigurationUploadsWhereThePcReadsIt) {
    link::LimitSwitch::ConfigDownload download{};
    download[0] = 2;  // program
    for (int ch = 0; ch < 4; ++ch) download[1 + ch] = 10 + ch;
    for (int ch = 4; ch < 8; ++ch) download[2 + ch] = 10 + ch;
    download[18] = 6;  // channels
    ASSERT_TRUE(rs.PLSConfigDownload(download, 720));

    const link::LimitSwitch::ConfigUpload upload = rs.PLSConfigUpload();
    EXPECT_EQ(upload[0], 6);
    EXPECT_EQ(upload[1], 2);
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(upload[2 + ch], 10 + ch) << "advance of ch" << ch;
    EXPECT_EQ(rs.PLSScaleFactor(), "720");
    EXPECT_EQ(pls.events(),
              (Events{"config block 1: 2 10 11 12 13 0", "config block 2: 14 15 16 17 0 0",
                      "config block 3: 0 0 0 0 0 0", "config block 4: 6 0 0 0 0 0", "scale 720"}));
}

TEST_F(PlsThroughTheLink, SetOffsetMakesTheCurrentPositionReadAsAsked) {
    struct Case {
        int scale, offset, position, desired;
        std::optional<int> written;
        std::string refusal;
    };
    const Case cases[] = {
        {360, 10, 100, 0, 110, ""},
        {360, 10, 100, 100, 10, ""},
        {360, 10, 100, 360, 110, ""},  // the scale factor itself is the turn's start
        {360, 300, 200, 10, 130, ""},
        {1000, 900, 50, 0, 950, ""},
        {360, 10, 100, 361, {}, "Desired Position cannot be greater than Scale Factor of 360."},
        {360, 10, 100, -1, {}, "Desired Position cannot be less than 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + ", position " +
                     std::to_string(c.position) + " of " + std::to_string(c.scale) + ", asked " +
                     std::to_string(c.desired));
        ASSERT_FALSE(pls.setScaleFactor(c.scale));
        ASSERT_FALSE(pls.setOffset(c.offset));
        ASSERT_FALSE(pls.setPosition(c.position));
        bool result = false;
        const Messages boxes = boxesFrom([&] { result = rs.SetPLSOffset(c.desired); });
        if (c.written) {
            EXPECT_TRUE(result);
            EXPECT_EQ(boxes, Messages{});
            EXPECT_EQ(pls.events(), Events{"offset " + std::to_string(*c.written)});
            EXPECT_EQ(rs.PLSPos(), std::to_string(c.desired % c.scale));
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(boxes, Messages{offsetBox(c.refusal)});
            EXPECT_EQ(sent(), join({offsetRead, positionRead, scaleRead}));
            EXPECT_EQ(pls.events(), Events{});
        }
    }
}

// ---- channels -------------------------------------------------------------------------

TEST_F(PlsThroughTheLink, SingleSetpointTakesSetpointsBelowTheScaleFactorAndNamesTheFirstAbove) {
    struct Case {
        int on, off;
        std::optional<int> named;
    };
    const Case cases[] = {
        {0, 359, {}}, {359, 0, {}}, {360, 10, 360}, {10, 360, 360}, {400, 365, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ON " + std::to_string(c.on) + ", OFF " + std::to_string(c.off));
        bool result = false;
        const Messages boxes =
            boxesFrom([&] { result = rs.SingleSetpoint(3, c.on, c.off, false); });
        if (!c.named) {
            EXPECT_TRUE(result);
            EXPECT_EQ(boxes, Messages{});
            EXPECT_EQ(pls.events(), Events{"single ch3 on=" + std::to_string(c.on) +
                                           " off=" + std::to_string(c.off)});
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(boxes,
                      Messages{singleSetpointBox("Setpoint setting " + std::to_string(*c.named) +
                                                 " is greater than scale factor.")});
            EXPECT_EQ(sent(), scaleRead);
        }
    }
}

TEST_F(PlsThroughTheLink, PulseTrainRulesApplyInTheirOrder) {
    const std::string greaterThan0 = "ON Division and OFF Division Must be Greater Than 0.";
    const std::string lessThan255 = "ON Division or OFF Division Must be Less Than 255.";
    struct Case {
        int on, off, start;
        std::string refusal;
        Bytes command;
    };
    const Case cases[] = {
        {300, 60, 0, lessThan255, {}},  // divides 360, so it is the size that is wrong
        {256, 104, 0, lessThan255, {}},
        {0, 7, 0, greaterThan0, {}},  // although 7 does not divide 360 either
        {7, 0, 0, greaterThan0, {}},
        {7, 6, 0, "ON Division Plus OFF Division\r\nMust be a Multiple of 360.", {}},
        {5, 5, 360, "Start Position Must Not Be Greater Than 359.", {}},
        {255, 105, 0, "", {6, 0, 0, 255, 105, 0}},
        {5, 5, 359, "", {6, 0x67, 0x01, 5, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ON " + std::to_string(c.on) + ", OFF " + std::to_string(c.off) + ", start " +
                     std::to_string(c.start));
        bool result = false;
        const Messages boxes = boxesFrom([&] { result = rs.PulseTrain(6, c.on, c.off, c.start); });
        if (c.refusal.empty()) {
            EXPECT_TRUE(result);
            EXPECT_EQ(boxes, Messages{});
            EXPECT_EQ(sent(), join({scaleRead, changing(0x2B, c.command)}));
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(boxes, Messages{pulseTrainBox(c.refusal)});
            EXPECT_EQ(sent(), scaleRead);
        }
    }
}

TEST_F(PlsThroughTheLink, ChannelsProgrammedByThePcRecallAsTheTimingWindowReadsThem) {
    ASSERT_TRUE(rs.SingleSetpoint(3, 100, 200, true));
    ASSERT_TRUE(rs.RecallChannel(3));
    EXPECT_EQ(rs.ChannelRecallState(), 1);
    EXPECT_EQ(rs.ChannelRecallPos(), 100);
    ASSERT_TRUE(rs.RecallChannel(3));
    EXPECT_EQ(rs.ChannelRecallState(), 0);
    EXPECT_EQ(rs.ChannelRecallPos(), 200);

    ASSERT_TRUE(rs.PulseTrain(0, 5, 5, 0));
    ASSERT_TRUE(rs.RecallChannel(0));
    EXPECT_EQ(rs.ChannelRecallState(), 2);
    EXPECT_EQ(pls.events(),
              (Events{"clear ch3", "single ch3 on=100 off=200", "pulse ch0 start=0 on=5 off=5"}));
}

// A wrong answer in the middle of a command: the command reports failure, but the board is
// given the rest of it, so the next command's attention byte is not taken as a setpoint.
TEST_F(PlsThroughTheLink, AWrongAnswerMidCommandLeavesTheBoardAtACommandBoundary) {
    // The scale read takes four bytes, the command's select two; the ON low byte is next.
    board.faults().wrongEchoOn = board.bytesReceived() + 4 + 2 + 2;

    EXPECT_FALSE(rs.SingleSetpoint(3, 100, 200, false));
    EXPECT_FALSE(rs.CommError);
    EXPECT_TRUE(rs.ClearPLSChan(5));

    EXPECT_EQ(pls.events(), (Events{"single ch3 on=100 off=200", "clear ch5"}));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(PlsThroughTheLink, TheRecallFaultIsReadAsNoSetpoint) {
    ASSERT_FALSE(pls.setSingleSetpoint(4, 30, 40));
    pls.faults().recallHighByte = true;
    EXPECT_FALSE(rs.RecallChannel(4));
    EXPECT_EQ(rs.ChannelRecallState(), 2);
    EXPECT_EQ(rs.ChannelRecallPos(), 0);
    EXPECT_EQ(rs.plcMode(), 0);
}

// ---- refusals ------------------------------------------------------------------------

// What is wrong whatever the board holds is refused before a byte goes out; a bad
// configuration value in the last block never leaves the first blocks programmed.
TEST_F(PlsThroughTheLink, ArgumentsNoSwitchCanTakeAreRefusedWithNothingSent) {
    link::LimitSwitch::ConfigDownload lastTooBig = goodConfig();
    lastTooBig[23] = 256;
    link::LimitSwitch::ConfigDownload firstNegative = goodConfig();
    firstNegative[0] = -1;
    struct Case {
        const char* command;
        Command run;
        Message box;
    };
    const Case cases[] = {
        {"SingleSetpoint on channel 8", [](auto& rs) { return rs.SingleSetpoint(8, 0, 10, true); },
         noChannelBox(8, "PLS Single Setpoint")},
        {"PulseTrain on channel -1", [](auto& rs) { return rs.PulseTrain(-1, 5, 5, 0); },
         noChannelBox(-1, "PLS Pulse Train")},
        {"ClearPLSChan(8)", [](auto& rs) { return rs.ClearPLSChan(8); },
         noChannelBox(8, "PLS Channel")},
        {"RecallChannel(-1)", [](auto& rs) { return rs.RecallChannel(-1); },
         noChannelBox(-1, "PLS Channel")},
        {"SingleSetpoint ON 65536", [](auto& rs) { return rs.SingleSetpoint(0, 65536, 10, false); },
         singleSetpointBox("Setpoint setting 65536 is out of range (0-65535).")},
        {"SingleSetpoint OFF -1", [](auto& rs) { return rs.SingleSetpoint(0, 10, -1, false); },
         singleSetpointBox("Setpoint setting -1 is out of range (0-65535).")},
        {"PulseTrain start -1", [](auto& rs) { return rs.PulseTrain(0, 5, 5, -1); },
         pulseTrainBox("Start Position -1 is out of range (0-65535).")},
        {"PulseTrain start 65536", [](auto& rs) { return rs.PulseTrain(0, 5, 5, 65536); },
         pulseTrainBox("Start Position 65536 is out of range (0-65535).")},
        // 365 - 5 divides 360 and -5 + 5 divides nothing.
        {"PulseTrain OFF -5", [](auto& rs) { return rs.PulseTrain(0, 365, -5, 0); },
         pulseTrainBox("ON Division and OFF Division Must be Greater Than 0.")},
        {"PulseTrain ON -5", [](auto& rs) { return rs.PulseTrain(0, -5, 5, 0); },
         pulseTrainBox("ON Division and OFF Division Must be Greater Than 0.")},
        {"PLSConfigDownload with 256 last",
         [&](auto& rs) { return rs.PLSConfigDownload(lastTooBig, 360); },
         configBox("PLS Configuration value 256 is out of range (0-255).")},
        {"PLSConfigDownload with -1 first",
         [&](auto& rs) { return rs.PLSConfigDownload(firstNegative, 360); },
         configBox("PLS Configuration value -1 is out of range (0-255).")},
        {"PLSConfigDownload with scale 0",
         [](auto& rs) { return rs.PLSConfigDownload(goodConfig(), 0); },
         configBox("Scale Factor 0 is out of range (1-65535).")},
        {"PLSConfigDownload with scale 65536",
         [](auto& rs) { return rs.PLSConfigDownload(goodConfig(), 65536); },
         configBox("Scale Factor 65536 is out of range (1-65535).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool result = true;
        EXPECT_EQ(boxesFrom([&] { result = c.run(rs); }), Messages{c.box});
        EXPECT_FALSE(result);
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(pls.events(), Events{});
    }
    EXPECT_FALSE(rs.CommError);
}

// A scale factor of 0 divides no turn: the commands that work from it refuse to program
// anything rather than divide by it.
TEST_F(PlsThroughTheLink, AScaleFactorOf0FromTheBoardProgramsNothing) {
    board.registerMode(0x18, [](sim::Board&) {
        return std::make_unique<FixedAnswerMode>(Bytes{0x00, 0x00});
    });
    const std::string invalid = "Scale Factor of 0 read from the PLS is not valid.";
    struct Case {
        const char* command;
        Command run;
        Message box;
        Bytes sent;
    };
    const Case cases[] = {
        {"SingleSetpoint", [](auto& rs) { return rs.SingleSetpoint(1, 0, 0, true); },
         singleSetpointBox(invalid), scaleRead},
        {"PulseTrain", [](auto& rs) { return rs.PulseTrain(1, 5, 5, 0); }, pulseTrainBox(invalid),
         scaleRead},
        {"SetPLSOffset", [](auto& rs) { return rs.SetPLSOffset(0); }, offsetBox(invalid),
         join({offsetRead, positionRead, scaleRead})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool result = true;
        EXPECT_EQ(boxesFrom([&] { result = c.run(rs); }), Messages{c.box});
        EXPECT_FALSE(result);
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(pls.events(), Events{});
    }
}

}  // namespace
}  // namespace varnox::testing
