/*
 * Turns the state and position that one channel recall reports into the channel's ON and OFF
 * setpoints, with channel 0 read as SyncChannelReading asks.
 */
#include "ChannelRecall.h"

namespace varnox::core {

RecalledEdge recalledEdge(int state) {
    switch (state) {
        case 1:
            return RecalledEdge::On;
        case 0:
            return RecalledEdge::Off;
        default:
            return RecalledEdge::None;
    }
}

RecalledEdge takeRecalledPoint(int channel, int state, int position, ChannelSetpoints& setpoints,
                               SyncChannelReading reading) {
    // Only channel 0 read as KeepDivisions takes the division path; every other channel ignores
    // `reading`.
    const bool divisions = channel == 0 && reading == SyncChannelReading::KeepDivisions;
    const RecalledEdge edge = recalledEdge(state);
    switch (edge) {
        case RecalledEdge::On:
            if (!divisions) setpoints.on = position;
            break;
        case RecalledEdge::Off:
            setpoints.off = position;
            // Under KeepDivisions an OFF point at 12 leaves on = off = 12.
            if (divisions) setpoints.on = position;
            break;
        case RecalledEdge::None:
            // Any other channel that has no single setpoint is reset to on = off = 0.
            if (!divisions) setpoints = {};
            break;
    }
    return edge;
}

}  // namespace varnox::core
