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

bool takeRecalledPoint(int channel, int state, int position, ChannelSetpoints& setpoints) {
    switch (recalledEdge(state)) {
        case RecalledEdge::On:
            if (channel != 0) setpoints.on = position;
            return true;
        case RecalledEdge::Off:
            setpoints.off = position;
            if (channel == 0) setpoints.on = position;
            return true;
        case RecalledEdge::None:
            break;
    }
    return false;
}

}  // namespace varnox::core
