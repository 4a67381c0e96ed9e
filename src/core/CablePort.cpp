/*
 * Decides whether the PC cable is on the R6830 port an operation needs by reading that port's
 * identity cell, and asks the user to move it when the cell reads wrong. checkCablePort makes one
 * look and leaves any retry to its caller. awaitCablePort loops by itself and lets pending events
 * run after every look.
 */
#include "CablePort.h"

#include "BoardCells.h"

namespace varnox::core {

bool cableReadsRight(link::RSComm& link, CablePort port) {
    // The port picks both the identity cell to read and the value that cell must hold.
    const bool prog = port == CablePort::Prog;
    return link.readCell(prog ? cells::progPortIdentity : cells::calPortIdentity).value ==
           (prog ? 170 : 85);
}

link::Message connectCableMessage(CablePort port) {
    return {port == CablePort::Prog ? "Connect Cable to PROG PORT of R6830"
                                    : "Connect Cable to CAL PORT of R6830",
            "VARNOX", link::Icon::Warning, link::Buttons::RetryCancel};
}

CableCheck checkCablePort(link::RSComm& link, link::Prompter& prompter, CablePort port) {
    if (cableReadsRight(link, port)) return CableCheck::OnPort;
    // A device that vanished is no cable in the wrong port; the program goes OFFLINE saying so.
    if (link.failedUntold()) return CableCheck::Cancelled;
    if (prompter.ask(connectCableMessage(port)) != link::Answer::Cancel) return CableCheck::Retry;
    return CableCheck::Cancelled;
}

bool awaitCablePort(link::RSComm& link, link::Prompter& prompter, link::EventPump& events,
                    CablePort port) {
    bool right = cableReadsRight(link, port);
    for (;;) {
        events.letEventsRun();
        // CommError is checked after events have run, so a link failure during the pump ends the
        // wait with false even when the cell read right.
        if (link.CommError) return false;
        if (right) return true;
        if (prompter.ask(connectCableMessage(port)) == link::Answer::Cancel) return false;
        // Only a Retry answer reaches this line. The cell is read again, and the loop pumps events
        // once more before judging the new reading.
        right = cableReadsRight(link, port);
    }
}

}  // namespace varnox::core
