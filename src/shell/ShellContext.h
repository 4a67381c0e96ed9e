#pragma once

#include "ProgramState.h"
#include "core/Connection.h"
#include "core/Places.h"
#include "core/ProgramTransfer.h"
#include "core/ShiftLog.h"
#include "link/EventPump.h"
#include "link/Prompter.h"
#include "link/RSComm.h"
#include "widgets/FileDialogs.h"

namespace varnox::shell {

// What the main window hands every window it opens: the program-wide state, the one link,
// the connection that owns the program's mode and the port, and the platform's boxes and
// dialogs.
struct ShellContext {
    ProgramState& state;
    link::RSComm& link;
    core::Connection& connection;
    link::Prompter& prompter;
    widgets::FileDialogs& dialogs;
    link::EventPump& events;
    // Where the settings, the port table, help and the code texts are.
    core::Places places;
    // The program dump and upload, and the program file set chosen for them.
    core::ProgramTransfer& programs;
    // The log every shift change appends to; the main window sets it.
    core::ShiftLog* shiftLog = nullptr;

    // The link failed or the user gave up: the whole program goes OFFLINE.
    void goOffline() { connection.goOffline(); }
    // Whether the cable is on `port`; a user who gives up takes the program OFFLINE.
    bool cableOnPort(core::CablePort port) { return connection.cableOnPort(port); }
};

}  // namespace varnox::shell
