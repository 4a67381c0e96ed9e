#include <gtest/gtest.h>

#include "core/ChannelRecall.h"

namespace varnox::core {
namespace {

using Reading = SyncChannelReading;

// The channel held ON 40 / OFF 90 before the recall; position 200 is what the board names.
struct RecallCase {
    const char* what;
    Reading reading;
    int channel;
    int state;
    RecalledEdge edge;
    ChannelSetpoints after;
};

const ChannelSetpoints before{40, 90};
constexpr int position = 200;

const RecallCase cases[] = {
    // The window shows every channel's edge where the board names it.
    {"window, ON point, channel 3", Reading::AsReported, 3, 1, RecalledEdge::On, {200, 90}},
    {"window, OFF point, channel 3", Reading::AsReported, 3, 0, RecalledEdge::Off, {40, 200}},
    {"window, no setpoint, channel 3", Reading::AsReported, 3, 2, RecalledEdge::None, {0, 0}},
    {"window, ON point, sync channel", Reading::AsReported, 0, 1, RecalledEdge::On, {200, 90}},
    {"window, OFF point, sync channel", Reading::AsReported, 0, 0, RecalledEdge::Off, {40, 200}},
    {"window, no setpoint, sync channel", Reading::AsReported, 0, 2, RecalledEdge::None, {0, 0}},
    // The upload reads channels 1-7 alike, but keeps the sync channel's divisions.
    {"upload, ON point, channel 7", Reading::KeepDivisions, 7, 1, RecalledEdge::On, {200, 90}},
    {"upload, OFF point, channel 7", Reading::KeepDivisions, 7, 0, RecalledEdge::Off, {40, 200}},
    {"upload, no setpoint, channel 1", Reading::KeepDivisions, 1, 2, RecalledEdge::None, {0, 0}},
    {"upload, ON point, sync channel", Reading::KeepDivisions, 0, 1, RecalledEdge::On, {40, 90}},
    {"upload, OFF point, sync channel",
     Reading::KeepDivisions,
     0,
     0,
     RecalledEdge::Off,
     {200, 200}},
    {"upload, no setpoint, sync channel",
     Reading::KeepDivisions,
     0,
     2,
     RecalledEdge::None,
     {40, 90}},
    // Any state but 0 and 1 names no setpoint, such as the 2 of a failed recall.
    {"window, state 255", Reading::AsReported, 5, 255, RecalledEdge::None, {0, 0}},
    {"upload, state -1", Reading::KeepDivisions, 5, -1, RecalledEdge::None, {0, 0}},
};

TEST(ChannelRecallTest, OneRecallLandsWhereItsReaderWantsIt) {
    for (const RecallCase& c : cases) {
        ChannelSetpoints setpoints = before;
        const RecalledEdge edge =
            takeRecalledPoint(c.channel, c.state, position, setpoints, c.reading);
        EXPECT_EQ(edge, c.edge) << c.what;
        EXPECT_EQ(setpoints, c.after)
            << c.what << ": on " << setpoints.on << " off " << setpoints.off;
    }
}

// Two recalls of a single setpoint give the pair in either order, for both readers.
TEST(ChannelRecallTest, TwoRecallsGiveTheWholePair) {
    for (const Reading reading : {Reading::AsReported, Reading::KeepDivisions}) {
        ChannelSetpoints setpoints;
        takeRecalledPoint(2, 0, 165, setpoints, reading);
        takeRecalledPoint(2, 1, 345, setpoints, reading);
        EXPECT_EQ(setpoints, (ChannelSetpoints{345, 165}));
    }
}

}  // namespace
}  // namespace varnox::core
