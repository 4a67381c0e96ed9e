#include "IdentCommand.h"

#include <string>
#include <vector>

#include "Console.h"
#include "core/CodeTextFile.h"
#include "link/Numbers.h"

namespace varnox::cli {
namespace {

// "comm 3 Framing error": a network error code and its text, when the code file has one.
std::string commLine(const std::string& code, core::CodeTextFile& texts) {
    const core::CodeTable* table = texts.table();
    const std::string* text =
        table != nullptr ? table->last(core::hexCode(int(link::leadingInteger(code)))) : nullptr;
    return "comm " + code + (text != nullptr ? " " + *text : std::string());
}

}  // namespace

int runIdent(link::RSComm& link, const std::filesystem::path& programFolder) {
    const link::IdentityArea area = link.ReadIdentityArea();
    if (!area.complete()) return fail("cannot read the program identity", exitFailure);
    const int firmware = link.FirmwareRev();
    if (firmware < 0) return fail("cannot read the firmware revision", exitFailure);
    // Read as a cell, not with FaultCode, whose 0 on failure would pass for "no fault".
    const std::string fault = link.RawRead(link::BoardIdentity::faultCodeCell);
    if (fault.empty()) return fail("cannot read the fault code", exitFailure);
    const std::string currentComm = link.RawRead("B8179");
    const std::string lastComm = link.RawRead("B8178");
    if (currentComm.empty() || lastComm.empty()) {
        return fail("cannot read the comm error codes", exitFailure);
    }
    core::CodeTextFile commTexts(programFolder, core::commCodesFileName);
    core::CodeTextFile faultTexts(programFolder, core::faultCodesFileName);

    const std::vector<std::string> lines{
        "ident " + area.printableIdent(),
        "checksum " + area.checksumText(),
        "revision " + area.revisionText(),
        "firmware " + std::to_string(firmware),
        "fault " + fault + " " +
            core::FaultDescription(faultTexts, link.prompter(), std::stoi(fault)),
        commLine(currentComm, commTexts),
        commLine(lastComm, commTexts),
    };
    for (const std::string& line : lines) {
        if (!printLine(line)) return outputFailed();
    }
    return 0;
}

}  // namespace varnox::cli
