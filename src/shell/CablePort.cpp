/*
 * Checks the cable's port with one identity read and, on a mismatch, asks the user to move it,
 * going OFFLINE on Cancel.
 */
#include "CablePort.h"

namespace varnox::shell {

bool cableOnPort(ShellContext& context, CablePort port) {
    const bool prog = port == CablePort::Prog;
    if (context.link.RSRead(prog ? "B595" : "B95") == (prog ? "170" : "85")) return true;
    const link::Answer answer = context.prompter.ask(
        {prog ? "Connect Cable to PROG PORT of R6830" : "Connect Cable to CAL PORT of R6830",
         "VARNOX", link::Icon::Warning, link::Buttons::RetryCancel});
    // Only Cancel changes the mode; Retry and any other answer leave it as it was.
    if (answer == link::Answer::Cancel) context.goOffline();
    return false;
}

}  // namespace varnox::shell
