#include "IdentCommand.h"

#include <string>
#include <vector>

#include "Console.h"
#include "core/TargetBoardStatus.h"

namespace varnox::cli {
namespace {

using Status = core::TargetBoardStatus;

// "comm 3 Framing error": a network error code and its text, when the code file has one.
std::string commLine(int code, Status& status) {
    const std::string* text = status.commText(code);
    return "comm " + std::to_string(code) + (text != nullptr ? " " + *text : std::string());
}

}  // namespace

int runIdent(link::RSComm& link, const core::Places& places) {
    Status status(link, link.prompter(), places);
    const link::IdentityArea area = status.readIdentity();
    if (!area.complete()) return fail("cannot read the program identity", exitFailure);
    const int firmware = link.FirmwareRev();
    if (firmware < 0) return fail("cannot read the firmware revision", exitFailure);
    // Read as a cell, not with FaultCode, whose 0 on failure would pass for "no fault".
    const auto fault = status.readCode(Status::CurrentFault);
    if (!fault) return fail("cannot read the fault code", exitFailure);
    const auto currentComm = status.readCode(Status::CurrentComm);
    const auto lastComm = status.readCode(Status::LastComm);
    if (!currentComm || !lastComm) return fail("cannot read the comm error codes", exitFailure);

    const std::vector<std::string> lines{
        "ident " + area.printableIdent(),
        "checksum " + area.checksumText(),
        "revision " + area.revisionText(),
        "firmware " + std::to_string(firmware),
        "fault " + std::to_string(*fault) + " " + status.faultDescription(*fault),
        commLine(*currentComm, status),
        commLine(*lastComm, status),
    };
    for (const std::string& line : lines) {
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

}  // namespace varnox::cli
