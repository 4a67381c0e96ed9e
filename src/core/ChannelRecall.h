#pragma once

namespace varnox::core {

// What one recall of a channel reports: state 1 an ON point, state 0 an OFF point, any
// other state no single setpoint (a pulse train or an empty channel).
enum class RecalledEdge { On, Off, None };
RecalledEdge recalledEdge(int state);

// A timing channel's single setpoint, as two recalls of the channel report it.
struct ChannelSetpoints {
    int on = 0;
    int off = 0;

    bool operator==(const ChannelSetpoints&) const = default;
};

// Takes one recall's answer into `setpoints`: state 1 is the ON point, state 0 the OFF
// point. On channel 0, the sync channel, the OFF point gives both positions and an ON point
// is passed over. False, with `setpoints` untouched, when the state names no setpoint (a
// pulse train or an empty channel).
bool takeRecalledPoint(int channel, int state, int position, ChannelSetpoints& setpoints);

}  // namespace varnox::core
