#include "IdentCommand.h"

#include <string>
#include <vector>

#include "Console.h"

namespace varnox::cli {

int runIdent(link::RSComm& link) {
    const link::IdentityArea area = link.ReadIdentityArea();
    if (!area.complete()) return fail("cannot read the program identity", exitFailure);
    const int firmware = link.FirmwareRev();
    if (firmware < 0) return fail("cannot read the firmware revision", exitFailure);
    // Read as a cell, not with FaultCode, whose 0 on failure would pass for "no fault".
    const std::string fault = link.RawRead(link::BoardIdentity::faultCodeCell);
    if (fault.empty()) return fail("cannot read the fault code", exitFailure);

    const std::vector<std::string> lines{
        "ident " + area.printableIdent(),
        "checksum " + area.checksumText(),
        "revision " + area.revisionText(),
        "firmware " + std::to_string(firmware),
        "fault " + fault + " " + link.FaultDescription(std::stoi(fault)),
    };
    for (const std::string& line : lines) {
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

}  // namespace varnox::cli
