/*
 * Interprets the simulator's text control lines. Each line is split on blanks and matched against
 * the registered command whose name, which may be several words, is the longest run of its first
 * words. The argument count is checked before the handler runs, and every reply ends with a
 * newline. Handlers answer "ok", values, or a line starting "error:". The constructor registers
 * the cell, fault, memory and power commands, then help. add() replaces a command of the same name
 * in place, so registering again overrides the earlier one and keeps its place in help.
 */
#include "BoardControl.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "MemoryCommands.h"
#include "Presets.h"
#include "TextNumber.h"

namespace varnox::sim {
namespace {

using Arguments = BoardControl::Arguments;
using Words = std::vector<std::string_view>;

constexpr std::string_view blanks = " \t\r\n";
// The upper bound for counts that may be as large as the parser allows.
constexpr std::int64_t anyCount = INT64_MAX;

// Splits on spaces, tabs and line ends, so "  fault  silent on\n" gives fault, silent, on. An
// empty or all-blank text gives no words.
Words words(std::string_view text) {
    Words found;
    std::size_t at = text.find_first_not_of(blanks);
    while (at != std::string_view::npos) {
        // find_first_of returns npos for the last word, and min turns that into the end of the
        // text.
        const std::size_t end = std::min(text.find_first_of(blanks, at), text.size());
        found.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(blanks, end);
    }
    return found;
}

std::string usage(const BoardControl::Command& command) {
    return command.arguments.empty() ? command.name : command.name + " " + command.arguments;
}

// "off" clears the fault; a number from `low` to `high` sets it to `base` plus the number.
template <typename T>
bool setOrClear(std::optional<T>& fault, std::string_view value, std::int64_t low,
                std::int64_t high, std::uint64_t base = 0) {
    // "off" is accepted for every fault that uses this helper, whatever its number range.
    if (value == "off") {
        fault.reset();
        return true;
    }
    const auto number = parseWholeNumberIn(value, low, high);
    // A number outside low..high, or text that is not a number, is refused and leaves the fault as
    // it was.
    if (!number) return false;
    // The base turns a relative count into an absolute one. For example, wrong-echo 3 at 100 bytes
    // received stores 103, which fires on the third byte from now.
    fault = static_cast<T>(base + static_cast<std::uint64_t>(*number));
    return true;
}

bool setOnOff(bool& fault, std::string_view value) {
    // Any word but "on" or "off" is refused, and the fault keeps its value.
    if (value != "on" && value != "off") return false;
    fault = value == "on";
    return true;
}

bool setSilent(Board& board, std::string_view value) {
    return setOnOff(board.faults().silent, value);
}

bool setReplyDelay(Board& board, std::string_view value) {
    // The delay must be from 0 to longestReplyDelayMs milliseconds. The value is stored, not acted
    // on here.
    const auto milliseconds = parseWholeNumberIn(value, 0, BoardFaults::longestReplyDelayMs);
    if (!milliseconds) return false;
    board.faults().replyDelay = std::chrono::milliseconds(*milliseconds);
    return true;
}

// The byte counts are from now on, so a fault set on a running board means what the same
// option means at start.
bool setWrongEcho(Board& board, std::string_view value) {
    return setOrClear(board.faults().wrongEchoOn, value, 1, anyCount, board.bytesReceived());
}

bool setSilentAfter(Board& board, std::string_view value) {
    // Zero is allowed. silent-after 0 at 100 bytes stores 100, so the very next byte (count 101)
    // goes unanswered.
    return setOrClear(board.faults().silentAfter, value, 0, anyCount, board.bytesReceived());
}

bool setAttentionReply(Board& board, std::string_view value) {
    // Any single byte value is allowed as the attention reply.
    return setOrClear(board.faults().attentionReply, value, 0, UINT8_MAX);
}

bool setRefuseProgram(Board& board, std::string_view value) {
    return setOnOff(board.faults().refuseProgramMode, value);
}

bool setRefuseExit(Board& board, std::string_view value) {
    return setOnOff(board.faults().refuseProgramExit, value);
}

// Counted within each dump, so the same record of a repeated dump fails again.
bool setWrongSum(Board& board, std::string_view value) {
    return setOrClear(board.faults().wrongSumOnRecord, value, 1, anyCount);
}

// A cell named by its board address; its bits share the byte, so a bit cell sticks whole.
bool setStuck(Board& board, std::string_view value) {
    if (value == "clear") {
        board.faults().stuckCell.reset();
        return true;
    }
    const auto address = link::parseBoardAddress(value);
    if (!address) return false;
    // The stuck range starts at the cell's byte number and spans the cell's size in bytes.
    board.faults().stuckCell =
        BoardFaults::StuckCell{static_cast<std::uint16_t>(address->byteNumber), address->size()};
    return true;
}

std::string setNoisyRead(Board& board, Arguments arguments) {
    if (arguments.size() == 1 && arguments[0] == "off") {
        board.faults().noisyRead.reset();
        return "ok";
    }
    // A byte is parsed only when there are exactly two words. A single word other than "off"
    // therefore fails the check below before the second word is read.
    const auto byte =
        arguments.size() == 2 ? parseWholeNumberIn(arguments[0], 0, UINT16_MAX) : std::nullopt;
    if (!byte || (arguments[1] != "once" && arguments[1] != "always")) {
        return "error: usage: fault noisy-read BYTE once|always|off";
    }
    board.faults().noisyRead =
        BoardFaults::NoisyRead{static_cast<std::uint16_t>(*byte), arguments[1] == "always"};
    return "ok";
}

// All or nothing, through the parser of --set, so both take the same text.
std::string setCells(BoardMemory& memory, Arguments assignments) {
    // Every assignment is parsed before anything is applied. The first bad one returns its error
    // and leaves memory untouched.
    Presets presets;
    for (const std::string_view assignment : assignments) {
        if (const auto error = presets.add(assignment, "set")) return "error: " + *error;
    }
    presets.applyTo(memory);
    return "ok";
}

std::string getCells(const BoardMemory& memory, Arguments addresses) {
    std::string values;
    for (const std::string_view address : addresses) {
        // The first bad address ends the command with an error, and no values are returned, not
        // even those read before it.
        const auto value = memory.cell(address);
        if (!value) return "error: get: '" + std::string(address) + "': not a board address";
        // The values are joined by single spaces, in the order asked for.
        values += (values.empty() ? "" : " ") + std::to_string(*value);
    }
    return values;
}

std::string plugCable(Board& board, std::string_view port) {
    const std::optional<Cable> cable = parseCable(port);
    // A port other than those parseCable knows leaves the cable where it is.
    if (!cable) return badValue("cable", port);
    board.setCable(*cable);
    return "ok";
}

}  // namespace

std::string badValue(std::string_view command, std::string_view value) {
    return "error: bad value for " + std::string(command) + ": '" + std::string(value) + "'";
}

BoardControl::BoardControl(Board& board) : m_board(board) {
    addCellCommands();
    addFaultCommands();
    addMemoryCommands(*this, m_board);
    addPowerCommands();
    // Help is registered last, so it is listed last.
    add({.name = "help",
         .help = "lists the commands, then a line 'end'",
         .mostArguments = 0,
         .handler = [this](Arguments) { return help(); }});
}

void BoardControl::addCellCommands() {
    add({.name = "set",
         .arguments = "ADDR=VALUE [ADDR=VALUE...]",
         .help = "sets cells of board memory, all or none",
         .fewestArguments = 1,
         .handler = [this](Arguments cells) { return setCells(m_board.memory(), cells); }});
    add({.name = "get",
         .arguments = "ADDR...",
         .help = "the cells' values in board memory, in decimal",
         .fewestArguments = 1,
         .handler = [this](Arguments cells) { return getCells(m_board.memory(), cells); }});
    add({.name = "cable",
         .arguments = "prog|cal",
         .help = "plugs the PC cable into the PROG or the CAL port",
         .fewestArguments = 1,
         .mostArguments = 1,
         .handler = [this](Arguments port) { return plugCable(m_board, port[0]); }});
}

void BoardControl::addFaultCommands() {
    struct Fault {
        const char* name;
        const char* arguments;
        const char* help;
        bool (*set)(Board&, std::string_view);
    };
    static constexpr Fault faults[] = {
        {"silent", "on|off", "hangs: hears bytes, neither acts on them nor answers", setSilent},
        {"wrong-echo", "N|off", "flips the lowest bit of the answer to the N-th byte from now",
         setWrongEcho},
        {"attention-reply", "BYTE|off", "answers attention with BYTE instead of 0x55",
         setAttentionReply},
        {"reply-delay", "MS", "waits MS milliseconds before each answer", setReplyDelay},
        {"silent-after", "N|off", "hangs after the next N bytes", setSilentAfter},
        {"refuse-program", "on|off", "refuses program mode even after a load request",
         setRefuseProgram},
        {"wrong-sum", "N|off", "answers the N-th record of each program dump with a wrong sum",
         setWrongSum},
        {"refuse-exit", "on|off", "answers the attention byte that ends program mode 0x00",
         setRefuseExit},
        {"stuck", "ADDR|clear", "acknowledges writes to the cell ADDR but keeps its value",
         setStuck},
    };
    for (const Fault& fault : faults) {
        const std::string name = std::string("fault ") + fault.name;
        // Each table entry becomes a one-argument command named "fault " plus the entry's name.
        add({.name = name,
             .arguments = fault.arguments,
             .help = fault.help,
             .fewestArguments = 1,
             .mostArguments = 1,
             .handler = [this, name, set = fault.set](Arguments value) {
                 return set(m_board, value[0]) ? std::string("ok") : badValue(name, value[0]);
             }});
    }
    add({.name = "fault noisy-read",
         .arguments = "BYTE once|always|off",
         .help = "flips the lowest bit of the next read of BYTE, or of every other read",
         .fewestArguments = 1,
         .mostArguments = 2,
         .handler = [this](Arguments arguments) { return setNoisyRead(m_board, arguments); }});
    add({.name = "fault clear",
         .help = "ends every fault",
         .mostArguments = 0,
         .handler = [this](Arguments) {
             // Every fault returns to its default at once, reply delay included. Memory and cable
             // are not touched.
             m_board.faults() = BoardFaults{};
             return std::string("ok");
         }});
}

// Off, the board hears and answers nothing; on again, it starts afresh as it started.
void BoardControl::addPowerCommands() {
    add({.name = "power off",
         .help = "switches the board off: it hears nothing and answers nothing",
         .mostArguments = 0,
         .handler = [this](Arguments) {
             m_board.powerOff();
             return std::string("ok");
         }});
    add({.name = "power on",
         .help = "switches the board on: a fresh board, memory and faults as at start",
         .mostArguments = 0,
         .handler = [this](Arguments) {
             m_board.powerOn();
             return std::string("ok");
         }});
}

void BoardControl::add(Command command) {
    // A linear search by exact name, which is enough for a few dozen commands.
    const auto same = std::find_if(m_commands.begin(), m_commands.end(),
                                   [&](const Command& c) { return c.name == command.name; });
    if (same != m_commands.end()) {
        *same = std::move(command);
    } else {
        m_commands.push_back(std::move(command));
    }
}

std::string BoardControl::execute(const std::string& line) {
    const Words all = words(line);
    // A blank line gets an empty reply with no newline, and the board is not caught up.
    if (all.empty()) return {};
    // A command sees, and changes, the board as it is now.
    m_board.catchUp();
    const Command* command = find(all);
    if (command == nullptr) return unknown(all) + '\n';
    // The arguments are the words after the matched name. For example, "fault noisy-read 12 once"
    // leaves 12 and once.
    const Arguments arguments = Arguments(all).subspan(words(command->name).size());
    // fewestArguments and mostArguments are inclusive. A count outside them answers with the
    // command's usage line.
    if (arguments.size() < command->fewestArguments || arguments.size() > command->mostArguments) {
        return "error: usage: " + usage(*command) + '\n';
    }
    return command->handler(arguments) + '\n';
}

// The command whose name is the longest run of the line's first words.
const BoardControl::Command* BoardControl::find(const Words& line) const {
    const Command* found = nullptr;
    std::size_t foundLength = 0;
    for (const Command& command : m_commands) {
        const Words name = words(command.name);
        // Names no longer than the best match so far, or longer than the line, cannot win. This
        // makes the longest matching name the result.
        if (name.size() <= foundLength || name.size() > line.size()) continue;
        // The whole name must equal the line's first words. With commands "a" and "a b", the line
        // "a b c" picks "a b" with argument c.
        if (std::equal(name.begin(), name.end(), line.begin())) {
            found = &command;
            foundLength = name.size();
        }
    }
    return found;
}

// For the first words of a family of commands ("fault", "pls fault"), which words may
// follow them.
std::string BoardControl::unknown(const Words& line) const {
    // The longest run of the line's first words that begins a longer command name.
    std::size_t family = 0;
    for (const Command& command : m_commands) {
        const Words name = words(command.name);
        std::size_t same = 0;
        while (same + 1 < name.size() && same < line.size() && name[same] == line[same]) ++same;
        family = std::max(family, same);
    }
    // Not even the first word begins any command name.
    if (family == 0) return "error: unknown command '" + std::string(line[0]) + "' (try help)";
    std::vector<std::string_view> following;
    for (const Command& command : m_commands) {
        const Words name = words(command.name);
        const bool inFamily =
            name.size() > family && std::equal(line.begin(), line.begin() + family, name.begin());
        if (inFamily &&
            std::find(following.begin(), following.end(), name[family]) == following.end()) {
            following.push_back(name[family]);
        }
    }
    std::string text = "error:";
    // The reply repeats the family's words and then lists the choices, as in "error: fault takes
    // one of: silent, wrong-echo, ...".
    for (std::size_t i = 0; i < family; ++i) text += " " + std::string(line[i]);
    text += " takes one of:";
    for (std::size_t i = 0; i < following.size(); ++i) {
        text += (i == 0 ? " " : ", ") + std::string(following[i]);
    }
    return text;
}

std::string BoardControl::help() const {
    std::size_t width = 0;
    // The widest usage text sets the column where every help text starts.
    for (const Command& command : m_commands) width = std::max(width, usage(command).size());
    std::string text;
    for (const Command& command : m_commands) {
        const std::string shown = usage(command);
        // Two blanks past the widest usage, so the help texts line up. For example, with width 30,
        // a usage of 10 characters gets 22 blanks.
        text += shown + std::string(width - shown.size() + 2, ' ') + command.help + '\n';
    }
    // The final "end" line tells a reader of the stream where the listing stops.
    return text + "end";
}

}  // namespace varnox::sim
