#include "ChannelRecall.h"

namespace varnox::core {

bool takeRecalledPoint(int channel, int state, int position, ChannelSetpoints& setpoints) {
    switch (state) {
        case 1:
            if (channel != 0) setpoints.on = position;
            return true;
        case 0:
            setpoints.off = position;
            if (channel == 0) setpoints.on = position;
            return true;
        default:
            return false;
    }
}

}  // namespace varnox::core
