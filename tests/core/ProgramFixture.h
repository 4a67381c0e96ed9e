#pragma once

#include "../support/LinkFixture.h"
#include "core/CommSettingsFile.h"
#include "core/ProgramTransfer.h"

namespace varnox::testing {

// The program transfers on the link over the in-process board, with the link's boxes.
class ProgramFixture : public LinkFixture {
protected:
    core::Connection connection{rs, port, prompter};
    core::ProgramTransfer programs{rs, connection, prompter, events};

    // Through the settings file of the program folder, as the program opens the link.
    void goOnline() {
        core::OpenRSComm(rs, port);
        ASSERT_TRUE(rs.OnlineMode) << "the link did not come online";
        port.clearWire();
    }
};

}  // namespace varnox::testing
