#include "ProgramDump.h"

#include <array>
#include <chrono>

#include "BoardType.h"
#include "ErrorText.h"
#include "FileFault.h"
#include "Numbers.h"
#include "ProgramLoadRequest.h"

namespace varnox::link {
namespace {

using namespace std::chrono_literals;

constexpr Duration loadRequestPause = 100ms;
constexpr Duration recordSumTimeout = 1s;
// The board restarts the program it was given before it takes memory writes again.
constexpr Duration afterDumpPause = 2s;
constexpr int faultCodeByte = 8176;

const std::string invalidHeading = "Currently Selected Program is Invalid.\r\n\r\n";
const std::string invalidEnding = "\r\n\r\nProgram Download Halted!";
const std::string invalidText = invalidHeading + "Program Download Halted!";

std::string cell(int byteNumber) {
    return "B" + std::to_string(byteNumber);
}

std::string confirmationText(const ProgramSelection& selection, const IdentityArea& module) {
    return "Program to be loaded into module (on disk):\r\n"
           "  Program Ident: \t\t" +
           selection.ident +
           "\r\n"
           "  Program Revision: \t\t" +
           selection.revision +
           "\r\n"
           "  Program Checksum: \t" +
           selection.checksum +
           "\r\n"
           "  Target Board: \t\t" +
           selection.boardName +
           "\r\n"
           "\r\n"
           "Program currently loaded in module:\r\n"
           "  Program Ident: \t\t" +
           module.printableIdent() +
           "\r\n"
           "  Program Revision: \t\t" +
           module.revisionText() +
           "\r\n"
           "  Program Checksum: \t" +
           module.checksumText() +
           "\r\n"
           "\r\n"
           "Entire program file will be dumped to the PLC.\r\n"
           "All outputs are off while program dump occurrs.\r\n"
           "\r\n"
           "Do You Wish to Continue?\r\n";
}

// The identity area as the dump writes it: the ident without surrounding blanks, padded with
// character 0 and cut to eight, then the checksum and the revision.
std::array<std::uint8_t, IdentityArea::size> identityBytes(const ProgramSelection& selection) {
    std::array<std::uint8_t, IdentityArea::size> bytes{};
    const std::string_view ident = trimBlanks(selection.ident);
    for (std::size_t i = 0; i < ident.size() && i < IdentityArea::identLength; ++i) {
        bytes[i] = static_cast<std::uint8_t>(ident[i]);
    }
    bytes[IdentityArea::identLength] =
        static_cast<std::uint8_t>(leadingInteger(selection.checksum));
    bytes[IdentityArea::identLength + 1] =
        static_cast<std::uint8_t>(leadingInteger(selection.revision));
    return bytes;
}

}  // namespace

bool ProgramDump::run(ProgramSelection& selection) {
    m_state.InProgramMode = true;
    m_state.WritingIdent = false;
    m_state.CurrentProgramAdd = " ";
    const OnScopeExit lower([this] { m_state.InProgramMode = m_state.WritingIdent = false; });
    if (!m_link.OnlineMode) {
        tell("Program is Currently OFFLINE.\r\n\r\nSwitch to ONLINE MODE to Continue.",
             Icon::Information);
        return false;
    }
    if (!selection.valid) {
        tell(invalidText, Icon::Warning);
        return false;
    }
    const IdentityArea module = readIdentityArea(m_memory, m_link);
    if (m_link.CommError || !confirmed(selection, module)) return false;
    m_link.OnlineMode = false;
    const auto records = loadImage(selection);
    if (!records) return false;
    prepareBoard(selection);
    if (!m_link.CommError) {
        if (!enterProgramMode() || !sendRecords(*records)) return false;
        if (!m_link.CommError && !leaveProgramMode()) return false;
    }
    m_link.clock().wait(afterDumpPause);
    const bool stamped = !m_link.CommError && stampIdentity(selection);
    selection.valid = false;
    return finish(stamped);
}

bool ProgramDump::confirmed(const ProgramSelection& selection, const IdentityArea& module) {
    const Answer answer = m_link.prompter().ask({confirmationText(selection, module),
                                                 "Program Download - [" + selection.ident + "]",
                                                 Icon::Question, Buttons::YesNoCancel});
    return answer == Answer::Yes;
}

// The records of the HEX file, all checked; nothing (told) when the file is missing, empty,
// unreadable or not a sound image.
std::optional<std::vector<HexRecord>> ProgramDump::loadImage(ProgramSelection& selection) {
    const FileContent file = readRegularFile(selection.files.hex, largestHexFile);
    std::optional<HexFault> fault;
    if (file.read() && !file.bytes.empty() && !file.truncated) {
        auto parsed = parseHexImage(file.bytes, programMemoryRange(selection.boardType));
        if (auto* records = std::get_if<std::vector<HexRecord>>(&parsed)) {
            m_bytesDone = m_bytesTotal = 0;
            for (const HexRecord& record : *records) m_bytesTotal += record.data.size();
            return std::move(*records);
        }
        fault = std::get<HexFault>(parsed);
    }
    refuseImage(selection, file, fault);
    return std::nullopt;
}

// The HEX line that would put the program where it cannot go, as the invalid box names it.
std::string ProgramDump::misplacedRecordText(const ProgramSelection& selection,
                                             const HexFault& fault) {
    const std::string line = selection.files.hex.string() + " Line " + std::to_string(fault.line);
    if (fault.kind == HexFault::Kind::Overlap) {
        return line + " Overlaps Line " + std::to_string(fault.overlappedLine) + ".";
    }
    const auto memory = programMemoryRange(selection.boardType);
    return line + " is Outside the Program Memory of the " + selection.boardName + " (" +
           addressText(memory->first) + " to " + addressText(memory->last()) + ").";
}

void ProgramDump::refuseImage(ProgramSelection& selection, const FileContent& file,
                              const std::optional<HexFault>& fault) {
    const std::string path = selection.files.hex.string();
    if (file.status == FileContent::Status::Missing) {
        tell(path + " File Does Not Exist.\r\n\r\nProgram Downloaded Halted", Icon::Information);
    } else if (!file.read()) {
        selection.valid = false;
        const FileFault fault = fileFaultFor(file);
        tell(errorNumberText(fault.number, fault.description), Icon::Information,
             "RSComm DumpProgram");
        return;
    } else if (file.bytes.empty()) {
        tell(path + " File is Not Valid\r\n\r\nProgram Downloaded Halted", Icon::Warning);
    } else if (fault && fault->kind != HexFault::Kind::Damaged) {
        selection.valid = false;
        tell(invalidHeading + misplacedRecordText(selection, *fault) + invalidEnding, Icon::Warning,
             "Program Dump");
    } else {
        selection.valid = false;
        tell(invalidText, Icon::Warning, "Program Dump");
    }
    // Nothing was sent: the board is as it was.
    m_link.OnlineMode = true;
}

// The identity cleared, the load request, a clear fault code and, for the boards that take
// one, the configuration.
void ProgramDump::prepareBoard(const ProgramSelection& selection) {
    clearIdentity();
    if (!m_link.CommError) m_memory.write(cell(loadRequestByte), std::to_string(loadRequestValue));
    if (!m_link.CommError) m_memory.write(cell(faultCodeByte), "0");
    if (!m_link.CommError) m_link.clock().wait(loadRequestPause);
    if (!m_link.CommError) m_link.exchange(ByteExchange::AttentionByte, true);
    m_link.forgetMode();
    if (hasConfigurationFile(selection.boardType)) writeConfiguration(selection.configuration);
}

// Until the stamp at the end, the board names no program: a dump that ends partway leaves
// records of two programs, which must not pass for the old one. No program set has an empty
// ident with checksum and revision 0.
void ProgramDump::clearIdentity() {
    for (int i = 0; i < IdentityArea::size && !m_link.CommError; ++i) {
        m_memory.write(cell(IdentityArea::firstByte + i), "0");
    }
}

void ProgramDump::writeConfiguration(const ConfigurationCodes& codes) {
    const std::pair<int, int> writes[] = {
        {8188, codes.byte8188()}, {8189, codes.byte8189()}, {8190, codes.byte8190()}};
    for (const auto& [byteNumber, value] : writes) {
        if (!m_link.CommError) m_memory.write(cell(byteNumber), std::to_string(value));
    }
    if (m_link.CommError) {
        tell("Could Not Set Program Configuration in PLC!", Icon::Critical,
             "Program Config Download");
    }
}

// Attention, then mode 3; the board must take both. One that refuses (no load request seen)
// gets no record: it is released and the dump fails.
bool ProgramDump::enterProgramMode() {
    const int attention = m_link.exchange(ByteExchange::AttentionByte, true);
    m_link.forgetMode();
    const int mode = m_link.exchange(programModeByte, true);
    if (m_link.CommError) return true;  // told already; the dump ends as not complete
    if (attention == ByteExchange::BoardAcknowledge && mode == ByteExchange::BoardAcknowledge) {
        return true;
    }
    m_link.exchange(ByteExchange::AttentionByte, true);
    m_link.OnlineMode = false;
    tell("Program Download Not Complete!", Icon::Critical);
    return false;
}

bool ProgramDump::sendRecords(const std::vector<HexRecord>& records) {
    for (const HexRecord& record : records) {
        m_events.letEventsRun();
        if (m_link.CommError) return true;
        if (!sendRecord(record)) {
            m_link.OnlineMode = false;
            tell("Checksum Error, Program Download Halted!", Icon::Warning);
            return false;
        }
    }
    return true;
}

// Length, address high and low, the data, back to back; the board answers the whole record
// once, with the sum of the bytes it took.
bool ProgramDump::sendRecord(const HexRecord& record) {
    m_state.CurrentProgramAdd = addressText(record.address);
    notify();
    const std::uint8_t header[] = {static_cast<std::uint8_t>(record.data.size()),
                                   static_cast<std::uint8_t>(record.address >> 8),
                                   static_cast<std::uint8_t>(record.address & 0xFF)};
    unsigned sum = 0;
    for (const std::uint8_t byte : header) {
        m_link.exchange(byte, false);
        sum += byte;
    }
    for (std::size_t i = 0; i < record.data.size() && !m_link.CommError; ++i) {
        m_link.exchange(record.data[i], false);
        sum += record.data[i];
    }
    m_bytesDone += record.data.size();
    const auto answer = m_link.awaitByte(recordSumTimeout);
    return answer && *answer == (sum & 0xFF);
}

bool ProgramDump::leaveProgramMode() {
    if (m_link.exchange(ByteExchange::AttentionByte, true) == ByteExchange::BoardAcknowledge) {
        return true;
    }
    m_link.OnlineMode = false;
    tell("PLC did not Exit Program Mode!", Icon::Critical);
    return false;
}

// Writes the identity and reads it back: a board that took the program but not its identity
// would show another program's name.
bool ProgramDump::stampIdentity(const ProgramSelection& selection) {
    m_state.WritingIdent = true;
    notify();
    const auto bytes = identityBytes(selection);
    bool stamped = true;
    for (int i = 0; i < IdentityArea::size && stamped; ++i) {
        m_memory.write(cell(IdentityArea::firstByte + i), std::to_string(bytes[i]));
        stamped = !m_link.CommError;
    }
    for (int i = 0; i < IdentityArea::size && stamped; ++i) {
        stamped = m_memory.read(cell(IdentityArea::firstByte + i)) == bytes[i];
    }
    if (!stamped) tell("Could Not Send Program Ident and Revision to PLC!", Icon::Critical);
    m_state.WritingIdent = false;
    return stamped;
}

bool ProgramDump::finish(bool identityStamped) {
    if (!identityStamped) {
        m_link.OnlineMode = false;
        tell("Program Download Not Complete!", Icon::Critical);
        return false;
    }
    notify();
    tell("Program Download Complete!", Icon::Information);
    m_link.OnlineMode = true;
    return true;
}

}  // namespace varnox::link
