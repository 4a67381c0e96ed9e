#include "CablePort.h"

namespace varnox::core {

CableCheck checkCablePort(link::RSComm& link, link::Prompter& prompter, CablePort port) {
    const bool prog = port == CablePort::Prog;
    if (link.RSRead(prog ? "B595" : "B95") == (prog ? "170" : "85")) return CableCheck::OnPort;
    const link::Answer answer = prompter.ask(
        {prog ? "Connect Cable to PROG PORT of R6830" : "Connect Cable to CAL PORT of R6830",
         "VARNOX", link::Icon::Warning, link::Buttons::RetryCancel});
    if (answer != link::Answer::Cancel) return CableCheck::Retry;
    link.OnlineMode = false;
    return CableCheck::Cancelled;
}

}  // namespace varnox::core
