#pragma once

#include <filesystem>
#include <functional>

#include "FileDialogs.h"
#include "ProgramState.h"
#include "core/CablePort.h"
#include "core/ProgramTransfer.h"
#include "link/EventPump.h"
#include "link/Prompter.h"
#include "link/RSComm.h"
#include "link/SerialPort.h"

namespace varnox::shell {

// What the main window hands every window it opens: the program-wide state, the one link
// and the serial port it opens, the platform's boxes and dialogs, and the mode switch.
struct ShellContext {
    ProgramState& state;
    link::RSComm& link;
    link::SerialPort& serialPort;
    link::Prompter& prompter;
    shell::FileDialogs& dialogs;
    link::EventPump& events;
    std::filesystem::path programFolder;
    // Opens or closes the link after OnlineMode changed, and updates the status bar and the
    // View menu.
    std::function<void()> applyOnlineMode;
    // The program dump and upload, and the program file set chosen for them.
    core::ProgramTransfer& programs;

    // The link failed or the user gave up: the whole program goes OFFLINE.
    void goOffline() {
        link.OnlineMode = false;
        if (applyOnlineMode) applyOnlineMode();
    }

    // Whether the cable is on `port`; a user who gives up takes the program OFFLINE.
    bool cableOnPort(core::CablePort port) {
        const core::CableCheck check = core::checkCablePort(link, prompter, port);
        if (check == core::CableCheck::Cancelled) goOffline();
        return check == core::CableCheck::OnPort;
    }
};

}  // namespace varnox::shell
