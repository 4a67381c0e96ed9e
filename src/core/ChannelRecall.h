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

// How a recall of channel 0, the sync channel, is read. The board programs it as a pulse
// train, which a recall cannot give back as the two divisions the record holds.
enum class SyncChannelReading {
    // As the board names its edges, like every other channel; a channel without a single
    // setpoint is empty. What the timing window shows and stores.
    AsReported,
    // The record's divisions: the OFF point gives both, an ON point is passed over, and a
    // recall naming no setpoint leaves the divisions as they were. What an upload stores.
    KeepDivisions,
};

// Takes one recall's answer into `setpoints` and returns the edge it named. The ON point
// goes to `on`, the OFF point to `off`; a channel without a single setpoint is emptied,
// except channel 0 as `reading` says.
RecalledEdge takeRecalledPoint(int channel, int state, int position, ChannelSetpoints& setpoints,
                               SyncChannelReading reading);

}  // namespace varnox::core
