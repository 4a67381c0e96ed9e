/*
 * Sets up the cells a board keeps about itself and lets commands change them. stampIdent writes a
 * name, a checksum and a revision into a fixed byte area. presetIdentity uses it and then writes a
 * list of cells. The commands parse their arguments and write into the board's memory at the time
 * each command runs.
 */
#include "IdentityCells.h"

#include <string>

#include "CellAddress.h"
#include "TextNumber.h"

namespace varnox::sim {
namespace {

using Arguments = BoardControl::Arguments;

constexpr std::uint16_t identFirstByte = 61424;
constexpr std::size_t identLength = 8;
// The checksum byte follows the eight name bytes directly, and the revision byte follows the
// checksum.
constexpr std::uint16_t checksumByte = identFirstByte + identLength;
constexpr std::uint16_t revisionByte = checksumByte + 1;

const link::BoardAddress currentFault = cellAt("B8176");
const link::BoardAddress lastFault = cellAt("B8177");

// The name padded with character 0 to the eight bytes of the area.
void stampIdent(BoardMemory& memory, std::string_view name, std::uint8_t checksum,
                std::uint8_t revision) {
    for (std::size_t i = 0; i < identLength; ++i) {
        // For example, "CANTEST" fills seven bytes and leaves the eighth at 0. Names over eight
        // bytes are refused before they get here.
        const auto byte = i < name.size() ? static_cast<std::uint8_t>(name[i]) : std::uint8_t{0};
        memory.setByte(static_cast<std::uint16_t>(identFirstByte + i), byte);
    }
    memory.setByte(checksumByte, checksum);
    memory.setByte(revisionByte, revision);
}

std::string ident(BoardMemory& memory, Arguments arguments) {
    const std::string_view name = arguments[0];
    // A name that is too long is refused, not cut short.
    if (name.size() > identLength) return badValue("ident", name);
    const auto checksum = parseWholeNumberIn(arguments[1], 0, 255);
    if (!checksum) return badValue("ident", arguments[1]);
    const auto revision = parseWholeNumberIn(arguments[2], 0, 255);
    if (!revision) return badValue("ident", arguments[2]);
    stampIdent(memory, name, static_cast<std::uint8_t>(*checksum),
               static_cast<std::uint8_t>(*revision));
    return "ok";
}

// The board keeps its latest fault as the last fault too, which picks the corrective action
// the PC shows; 0 clears the current fault only.
std::string raiseFault(BoardMemory& memory, std::string_view text) {
    const auto code = parseWholeNumberIn(text, 0, 255);
    if (!code) return badValue("fault-code", text);
    memory.setCell(currentFault, static_cast<std::uint32_t>(*code));
    // Code 0 leaves the last fault as it was.
    if (*code != 0) memory.setCell(lastFault, static_cast<std::uint32_t>(*code));
    return "ok";
}

}  // namespace

void presetIdentity(BoardMemory& memory) {
    stampIdent(memory, "CANTEST", 180, 2);
    const std::pair<const char*, std::uint32_t> cells[] = {
        {"B8159", 14},                                 // firmware revision
        {"B8180", 1},                                  // network address 1
        {"B8191", 2},                                  // network address 2
        {"B43012", 12}, {"B43010", 0}, {"B43008", 0},  // hour, minute, second
        {"B43016", 1},  {"B43015", 1}, {"B43017", 7},  // month, day, year
    };
    // Each address text is parsed by cellAt at every call.
    for (const auto& [cell, value] : cells) memory.setCell(cellAt(cell), value);
}

void addIdentityCommands(BoardControl& control, Board& board) {
    control.add(
        {.name = "ident",
         .arguments = "NAME CHECKSUM REVISION",
         .help = "stamps the program identity: NAME up to 8 characters, two bytes",
         .fewestArguments = 3,
         .mostArguments = 3,
         .handler = [&board](Arguments arguments) { return ident(board.memory(), arguments); }});
    control.add(
        {.name = "fault-code",
         .arguments = "CODE",
         .help = "raises internal fault CODE (B8176, and B8177 as the last fault); 0 "
                 "clears the current fault",
         .fewestArguments = 1,
         .mostArguments = 1,
         .handler = [&board](Arguments code) { return raiseFault(board.memory(), code[0]); }});
}

}  // namespace varnox::sim
