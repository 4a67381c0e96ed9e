#pragma once

#include "link/EventPump.h"
#include "link/Prompter.h"
#include "link/RSComm.h"

namespace varnox::core {

// The R6830 port the PC cable must be plugged into: the PROG PORT for the machine screens
// and transfers, the CAL PORT for the PMT set-up.
enum class CablePort { Prog, Cal };

enum class CableCheck {
    OnPort,     // the identity cell reads right
    Retry,      // the user moved the cable (or will): check again next time
    Cancelled,  // the user gave up: the caller switches the program OFFLINE
};

// Reads the port's identity cell (cells::progPortIdentity reads 170 on the PROG PORT,
// cells::calPortIdentity 85 on the CAL PORT).
bool cableReadsRight(link::RSComm& link, CablePort port);
// "Connect Cable to PROG PORT of R6830" (or CAL PORT), Retry/Cancel.
link::Message connectCableMessage(CablePort port);

// Reads the identity cell; on a mismatch asks the user to move the cable. On Cancel the
// caller takes the program OFFLINE; a link whose device vanished unannounced is Cancelled
// without a box.
CableCheck checkCablePort(link::RSComm& link, link::Prompter& prompter, CablePort port);

// Before a long operation: asks for the cable until the identity cell reads right (true) or
// the user gives up or the link fails (false; the link's CommError tells which). Pending
// events run after each look.
bool awaitCablePort(link::RSComm& link, link::Prompter& prompter, link::EventPump& events,
                    CablePort port);

}  // namespace varnox::core
