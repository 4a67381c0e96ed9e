// The link's limit-switch commands against the simulated limit switch: what the PC program
// writes is what the board holds and answers back.
#include <gtest/gtest.h>

#include "../link/LinkFixture.h"
#include "sim/LimitSwitch.h"

namespace varnox::testing {
namespace {

using Events = std::vector<std::string>;

// Each test begins with the link online. The simulated switch sits on the fixture's board and
// clock, so what rs sends over the link reaches it, and pls.events() records what it was
// programmed with.
class PlsThroughTheLink : public LinkFixture {
protected:
    void SetUp() override { goOnline(); }

    sim::LimitSwitch pls{board, clock};
};

TEST_F(PlsThroughTheLink, ADownloadedConfigurationUploadsWhereThePcReadsIt) {
    link::LimitSwitch::ConfigDownload download{};
    download[0] = 2;  // program
    // Advances for channels 0-3 go to download bytes 1-4 and those for channels 4-7 to bytes 6-9,
    // so byte 5 stays 0. The events show the download going out as four six-byte blocks, which
    // puts byte 18 at the head of block 4.
    for (int ch = 0; ch < 4; ++ch) download[1 + ch] = 10 + ch;
    for (int ch = 4; ch < 8; ++ch) download[2 + ch] = 10 + ch;
    download[18] = 6;  // channels
    ASSERT_TRUE(rs.PLSConfigDownload(download, 720));

    // The upload orders the same values differently: channels at 0, program at 1, and the eight
    // advances packed into 2-9 without the gap at byte 5.
    const link::LimitSwitch::ConfigUpload upload = rs.PLSConfigUpload();
    EXPECT_EQ(upload[0], 6);
    EXPECT_EQ(upload[1], 2);
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(upload[2 + ch], 10 + ch) << "advance of ch" << ch;
    EXPECT_EQ(rs.PLSScaleFactor(), "720");
    EXPECT_EQ(pls.events(),
              (Events{"config block 1: 2 10 11 12 13 0", "config block 2: 14 15 16 17 0 0",
                      "config block 3: 0 0 0 0 0 0", "config block 4: 6 0 0 0 0 0", "scale 720"}));
}

// Recalling the same channel again steps from the ON edge (state 1 at 100) to the OFF edge (state
// 0 at 200).
TEST_F(PlsThroughTheLink, ChannelsProgrammedByThePcRecallAsTheTimingWindowReadsThem) {
    ASSERT_TRUE(rs.SingleSetpoint(3, 100, 200, true));
    ASSERT_TRUE(rs.RecallChannel(3));
    EXPECT_EQ(rs.ChannelRecallState(), 1);
    EXPECT_EQ(rs.ChannelRecallPos(), 100);
    ASSERT_TRUE(rs.RecallChannel(3));
    EXPECT_EQ(rs.ChannelRecallState(), 0);
    EXPECT_EQ(rs.ChannelRecallPos(), 200);

    // A pulse train has no setpoint edges, so its recall answers state 2.
    ASSERT_TRUE(rs.PulseTrain(0, 5, 5, 0));
    ASSERT_TRUE(rs.RecallChannel(0));
    EXPECT_EQ(rs.ChannelRecallState(), 2);
    // The link clears the channel before it writes the single setpoint.
    EXPECT_EQ(pls.events(),
              (Events{"clear ch3", "single ch3 on=100 off=200", "pulse ch0 start=0 on=5 off=5"}));
}

// Position 100 over offset 10 leaves the raw resolver at 110, so for the position to read 0 the
// link must write offset 110.
TEST_F(PlsThroughTheLink, SetOffsetMakesTheCurrentPositionReadAsAsked) {
    ASSERT_FALSE(pls.setOffset(10));
    ASSERT_FALSE(pls.setPosition(100));
    ASSERT_TRUE(rs.SetPLSOffset(0));
    EXPECT_EQ(pls.events(), Events{"offset 110"});
    EXPECT_EQ(rs.PLSPos(), "0");
}

// Five busy polls only delay the command. A switch that never turns ready makes the link show its
// prompt once, no earlier than 3 s of fake time after the call, and Cancel makes the call fail and
// sets CommError.
TEST_F(PlsThroughTheLink, ABusySwitchDelaysTheLinkAndOneBusyForeverRaisesItsReadyBox) {
    pls.faults().busyPolls = 5;
    EXPECT_TRUE(rs.ClearPLSChan(2));

    pls.faults().busyForever = true;
    prompter.answer(link::Answer::Cancel);
    const link::Duration start = clock.now();
    EXPECT_FALSE(rs.ClearPLSChan(2));
    EXPECT_TRUE(rs.CommError);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].message.text,
              "Cannot Determine PLS READY Mode Within Target Board.");
    EXPECT_GE(prompter.shown()[0].at - start, 3s);
}

// With the high-byte fault set, the link treats the recall as failed and reports state 2 at
// position 0, as for an empty channel, although channel 4 holds a setpoint.
TEST_F(PlsThroughTheLink, TheRecallFaultIsReadAsNoSetpoint) {
    ASSERT_FALSE(pls.setSingleSetpoint(4, 30, 40));
    pls.faults().recallHighByte = true;
    EXPECT_FALSE(rs.RecallChannel(4));
    EXPECT_EQ(rs.ChannelRecallState(), 2);
    EXPECT_EQ(rs.ChannelRecallPos(), 0);
}

}  // namespace
}  // namespace varnox::testing
