/*
 * Registers console commands on a BoardControl. "alarm ..." commands set bit cells or the
 * bad-pocket word in board memory. "machine ..." commands forward to a Machine or report its
 * status. Each handler captures the board or the machine by reference, so the control holding the
 * handlers must not outlive them.
 */
#include "MachineCommands.h"

#include <string>

#include "CellAddress.h"
#include "TextNumber.h"

namespace varnox::sim {
namespace {

using Arguments = BoardControl::Arguments;
using link::BoardAddress;

const BoardAddress badPockets = cellAt("W628");

// An alarm that is one bit cell of board memory.
struct BitAlarm {
    const char* word;
    const char* help;
    const char* cell;
};

// Each entry becomes one "alarm <word>" command, and "alarm clear" resets every cell named here.
constexpr BitAlarm bitAlarms[] = {
    {"timing", "raises Timing Signal Fail (F18)", "F18"},
    {"calibration-error", "raises PMT Calibration Error (F38)", "F38"},
    {"excessive-rejects", "raises Excessive Rejects (B121 bit 4)", "B121.4"},
    {"pmt-maint", "raises PMT MAINT (B121 bit 5)", "B121.5"},
    {"offset+", "raises the MAINT alarm Offset Exceeded +250 (B34 bit 4)", "B34.4"},
    {"offset-", "raises the MAINT alarm Offset Exceeded -250 (B34 bit 5)", "B34.5"},
};

// All or nothing: one bad pocket number sets no alarm.
std::string raisePockets(BoardMemory& memory, Arguments numbers) {
    // Starts from the bits already set, so pockets add up across commands. Pocket N sets bit N-1:
    // "alarm pockets 1 12" sets 0x801. Memory is written only after every number parses.
    std::int64_t bits = memory.cell(badPockets);
    for (const std::string_view number : numbers) {
        const auto pocket = parseWholeNumberIn(number, 1, Machine::pockets);
        if (!pocket) return badValue("alarm pockets", number);
        bits |= std::int64_t{1} << (*pocket - 1);
    }
    memory.setCell(badPockets, static_cast<std::uint32_t>(bits));
    return "ok";
}

std::string clearAlarms(BoardMemory& memory) {
    for (const BitAlarm& alarm : bitAlarms) memory.setCell(cellAt(alarm.cell), 0);
    // The bad-pocket word is cleared too, although no entry in bitAlarms names it.
    memory.setCell(badPockets, 0);
    return "ok";
}

std::string status(const Machine& machine, const BoardMemory& memory) {
    // Reports 0 cpm while stopped, although the machine keeps its set speed for the next start.
    const int speed = machine.isRunning() ? machine.speed() : 0;
    return std::string(machine.isRunning() ? "running " : "stopped ") + std::to_string(speed) +
           " cpm, good " + std::to_string(memory.cell(cellAt("D1100"))) + ", rejected " +
           std::to_string(memory.cell(cellAt("D1104"))) + ", gain " +
           std::to_string(memory.cell(cellAt("B53"))) + ", threshold " +
           std::to_string(memory.cell(cellAt("B1004"))) +
           (machine.isCalibrating() ? ", calibrating" : "");
}

std::string setSpeed(Machine& machine, std::string_view text) {
    // The accepted range matches Machine::setSpeed's clamp, so a value that passes here is never
    // changed there.
    const auto speed = parseWholeNumberIn(text, 1, Machine::fastestSpeed);
    if (!speed) return badValue("machine speed", text);
    machine.setSpeed(static_cast<int>(*speed));
    return "ok";
}

}  // namespace

void addAlarmCommands(BoardControl& control, Board& board) {
    for (const BitAlarm& alarm : bitAlarms) {
        control.add({.name = std::string("alarm ") + alarm.word,
                     .help = alarm.help,
                     .mostArguments = 0,
                     .handler = [&board, cell = cellAt(alarm.cell)](Arguments) {
                         board.memory().setCell(cell, 1);
                         return std::string("ok");
                     }});
    }
    control.add({.name = "alarm pockets",
                 .arguments = "N...",
                 .help = "raises BAD POCKET for pockets N, 1 to 12 (W628)",
                 .fewestArguments = 1,
                 .handler = [&board](Arguments n) { return raisePockets(board.memory(), n); }});
    control.add({.name = "alarm clear",
                 .help = "clears every alarm above",
                 .mostArguments = 0,
                 .handler = [&board](Arguments) { return clearAlarms(board.memory()); }});
}

void addMachineCommands(BoardControl& control, Machine& machine, const Board& board) {
    // Registers a command that takes no arguments.
    const auto simple = [&](const char* name, const char* help, auto action) {
        control.add({.name = name, .help = help, .mostArguments = 0, .handler = action});
    };
    simple("machine start", "runs the machine: counts grow, PMT values move",
           [&machine](Arguments) {
               machine.start();
               return std::string("ok");
           });
    simple("machine stop", "stops the machine: W580 reads 0, nothing moves", [&machine](Arguments) {
        machine.stop();
        return std::string("ok");
    });
    control.add({.name = "machine speed",
                 .arguments = "CPM",
                 .help = "sets the machine speed, 1 to " + std::to_string(Machine::fastestSpeed) +
                         " cans per minute",
                 .fewestArguments = 1,
                 .mostArguments = 1,
                 .handler = [&machine](Arguments cpm) { return setSpeed(machine, cpm[0]); }});
    simple("machine status", "running or stopped, speed, counts, gain and threshold",
           [&machine, &board](Arguments) { return status(machine, board.memory()); });
}

}  // namespace varnox::sim
