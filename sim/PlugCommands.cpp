/*
 * Registers the unplug and replug control commands, each answering a line that starts with "ok" or
 * "error:". Replug first has the server open a new pseudo-terminal, and only then re-points the
 * port table's link at the new device path, so a refused or failed replug leaves the link as it
 * was.
 */
#include "PlugCommands.h"

#include <string>

#include "BoardControl.h"
#include "ComPortLink.h"
#include "PtyBoardServer.h"

namespace varnox::sim {
namespace {

std::string replug(PtyBoardServer& server, ComPortLink* link) {
    std::string error;
    if (!server.replug(error)) return "error: replug: " + error;
    if (link != nullptr) {
        // If re-pointing fails, the server stays plugged in on the new terminal; only the link's
        // error is reported.
        if (const std::error_code fault = link->repoint(server.devicePath())) {
            return "error: replug: " + link->path().string() + ": " + fault.message();
        }
    }
    return "ok " + server.devicePath();
}

}  // namespace

void addPlugCommands(BoardControl& control, PtyBoardServer& server, ComPortLink* link) {
    control.add({.name = "unplug",
                 .help = "pulls the board's serial device out: its pseudo-terminal goes away",
                 .mostArguments = 0,
                 .handler = [&server](BoardControl::Arguments) {
                     // unplug returns false only when the server has no terminal open, so that is
                     // the only error it can report.
                     return server.unplug() ? std::string("ok")
                                            : std::string("error: unplug: the board is unplugged");
                 }});
    control.add(
        {.name = "replug",
         .help = "plugs it in again: a new pseudo-terminal, answered 'ok DEVICE'",
         .mostArguments = 0,
         .handler = [&server, link](BoardControl::Arguments) { return replug(server, link); }});
}

}  // namespace varnox::sim
