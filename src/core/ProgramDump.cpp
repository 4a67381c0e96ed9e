#include "ProgramDump.h"

#include <array>
#include <chrono>

#include "BoardCells.h"
#include "link/BoardType.h"
#include "link/Numbers.h"

namespace varnox::core {
namespace {

using namespace std::chrono_literals;
using link::ByteExchange;
using link::Icon;
using link::IdentityArea;

// The board restarts the program it was given before it takes memory writes again.
constexpr link::Duration afterDumpPause = 2s;

const std::string invalidText =
    "Currently Selected Program is Invalid.\r\n\r\nProgram Download Halted!";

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
    const std::string_view ident = link::trimBlanks(selection.ident);
    for (std::size_t i = 0; i < ident.size() && i < IdentityArea::identLength; ++i) {
        bytes[i] = static_cast<std::uint8_t>(ident[i]);
    }
    bytes[IdentityArea::identLength] =
        static_cast<std::uint8_t>(link::leadingInteger(selection.checksum));
    bytes[IdentityArea::identLength + 1] =
        static_cast<std::uint8_t>(link::leadingInteger(selection.revision));
    return bytes;
}

}  // namespace

bool ProgramDump::run(ProgramSelection& selection, DumpConfirmation confirmation) {
    m_declined = false;
    m_touchedBoard = false;
    m_recordsSent = m_recordsTotal = 0;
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
    const IdentityArea module = link::readIdentityArea(m_memory, m_link);
    if (m_link.CommError) return false;
    if (!confirmed(selection, module, confirmation)) {
        m_declined = true;
        return false;
    }
    m_connection.markMode(false);
    const auto records = loadImage(selection);
    if (!records) return false;
    m_recordsTotal = static_cast<int>(records->size());
    m_touchedBoard = true;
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

bool ProgramDump::confirmed(const ProgramSelection& selection, const IdentityArea& module,
                            DumpConfirmation confirmation) {
    const bool given = confirmation == DumpConfirmation::Given;
    const link::Answer answer = m_prompter.ask(
        {confirmationText(selection, module), "Program Download - [" + selection.ident + "]",
         Icon::Question, given ? link::Buttons::Ok : link::Buttons::YesNoCancel});
    return given || answer == link::Answer::Yes;
}

// The records of the HEX file, all checked; nothing (told) when the file is missing, empty,
// unreadable or not a sound image.
std::optional<std::vector<HexRecord>> ProgramDump::loadImage(ProgramSelection& selection) {
    auto image = readProgramImage(selection);
    if (auto* records = std::get_if<std::vector<HexRecord>>(&image)) {
        m_bytesDone = m_bytesTotal = 0;
        for (const HexRecord& record : *records) m_bytesTotal += record.data.size();
        return std::move(*records);
    }
    const ProgramFileFault& fault = std::get<ProgramFileFault>(image);
    using Kind = ProgramFileFault::Kind;
    // A missing or empty file may be put right and the dump repeated.
    if (fault.kind != Kind::HexMissing && fault.kind != Kind::HexEmpty) selection.valid = false;
    m_prompter.ask(programFileMessage(fault));
    // Nothing was sent: the board is as it was.
    if (fault.kind != Kind::HexUnreadable) m_connection.markMode(true);
    return std::nullopt;
}

// The identity cleared, the load request, a clear fault code and, for the boards that take
// one, the configuration.
void ProgramDump::prepareBoard(const ProgramSelection& selection) {
    clearIdentity();
    m_programMode.requestLoad();
    if (link::hasConfigurationFile(selection.boardType)) {
        writeConfiguration(selection.configuration);
    }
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
    const std::pair<int, int> writes[] = {{cells::configurationByte40, codes.byte8188()},
                                          {cells::configurationByte39, codes.byte8189()},
                                          {cells::configurationByte36, codes.byte8190()}};
    for (const auto& [byteNumber, value] : writes) {
        if (!m_link.CommError) m_memory.write(cell(byteNumber), std::to_string(value));
    }
    if (m_link.CommError) {
        tell("Could Not Set Program Configuration in PLC!", Icon::Critical,
             "Program Config Download");
    }
}

// A board that refuses program mode (no load request seen) gets no record: the dump fails.
bool ProgramDump::enterProgramMode() {
    switch (m_programMode.enter()) {
        case link::ProgramMode::Entry::Entered:
        case link::ProgramMode::Entry::LinkFailed:  // told already; the dump ends not complete
            return true;
        case link::ProgramMode::Entry::Refused:
            break;
    }
    m_connection.markMode(false);
    tell("Program Download Not Complete!", Icon::Critical);
    return false;
}

bool ProgramDump::sendRecords(const std::vector<HexRecord>& records) {
    for (const HexRecord& record : records) {
        m_events.letEventsRun();
        if (m_link.CommError) return true;
        if (!sendRecord(record)) {
            m_connection.markMode(false);
            tell("Checksum Error, Program Download Halted!", Icon::Warning);
            return false;
        }
    }
    return true;
}

bool ProgramDump::sendRecord(const HexRecord& record) {
    m_state.CurrentProgramAdd = hexAddressText(record.address);
    notify();
    const bool summed = m_programMode.sendRecord(record.address, record.data);
    m_bytesDone += record.data.size();
    if (summed) ++m_recordsSent;
    return summed;
}

bool ProgramDump::leaveProgramMode() {
    if (m_programMode.leave()) return true;
    m_connection.markMode(false);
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
        m_connection.markMode(false);
        tell("Program Download Not Complete!", Icon::Critical);
        return false;
    }
    notify();
    tell("Program Download Complete!", Icon::Information);
    m_connection.markMode(true);
    return true;
}

}  // namespace varnox::core
