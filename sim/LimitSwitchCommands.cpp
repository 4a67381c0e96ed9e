/*
 * Registers the "pls" control commands, which read and change a LimitSwitch through a
 * BoardControl. Each handler answers either text, "ok", or a line that begins with "error: " and
 * names the command and the reason. Numeric commands go through words() before they reach the
 * switch, so only whole numbers from 0 to 65535 get that far. "pls set" gathers every assignment
 * into a Settings, checks them all, and only then applies them. limitSwitchCommand() shapes
 * start-option text into command words, and checkLimitSwitchCommands() runs such words on a
 * throwaway switch to find the first refused one.
 */
#include "LimitSwitchCommands.h"

#include <cstdint>

#include "TextNumber.h"

namespace varnox::sim {
namespace {

using Arguments = BoardControl::Arguments;

constexpr std::int64_t largestWord = 65535;
constexpr std::int64_t largestByte = 255;
// Shared by answer() and checkLimitSwitchCommands(), which tells a refused command apart only by
// this prefix.
constexpr std::string_view errorPrefix = "error: ";

// A refusal becomes e.g. "error: pls single: no channel 9"; no refusal becomes "ok".
std::string answer(const std::string& command, const LimitSwitch::Refusal& refusal) {
    return refusal ? std::string(errorPrefix) + command + ": " + *refusal : "ok";
}

// Whole numbers 0 to 65535, one per argument; on a bad one, the answer that names it.
std::optional<std::vector<int>> words(const std::string& command, Arguments arguments,
                                      std::string& error) {
    std::vector<int> numbers;
    for (const std::string_view argument : arguments) {
        // The range is checked here, so no negative or oversized value reaches the switch. Channel
        // numbers and divisions are left to the LimitSwitch checks, so "pls single 9 1 2" passes
        // here. "pls single 3 x 2" stops at "x", and the switch is not called.
        const auto number = parseWholeNumberIn(argument, 0, largestWord);
        if (!number) {
            error = badValue(command, argument);
            return std::nullopt;
        }
        numbers.push_back(static_cast<int>(*number));
    }
    return numbers;
}

// Runs `action` on the arguments as numbers, or answers which argument is bad.
template <typename Action>
BoardControl::Handler withNumbers(const std::string& command, Action action) {
    // The command name and action are captured by value, so the handler keeps working after
    // withNumbers() returns.
    return [command, action](Arguments arguments) {
        std::string error;
        const auto numbers = words(command, arguments, error);
        return numbers ? answer(command, action(*numbers)) : error;
    };
}

std::string status(const LimitSwitch& pls) {
    std::string text = "scale " + std::to_string(pls.scaleFactor()) + ", offset " +
                       std::to_string(pls.offset()) + ", speed " + std::to_string(pls.speed()) +
                       " rpm, position " + std::to_string(pls.position());
    const PlsFaults& faults = pls.faults();
    // busyForever is reported in place of the poll count. With neither set, nothing is added.
    if (faults.busyForever) {
        text += ", busy forever";
    } else if (faults.busyPolls > 0) {
        text += ", busy " + std::to_string(faults.busyPolls);
    }
    if (faults.recallHighByte) text += ", recall-high";
    return text;
}

std::string configText(const LimitSwitch& pls) {
    std::string text;
    for (const std::uint8_t value : pls.config()) {
        text += (text.empty() ? "" : " ") + std::to_string(value);
    }
    return text;
}

// parseWholeNumber has no bounds here, so the range check below gives "no channel 8" and keeps
// describeChannel() to 0 to 7.
std::string showChannel(const LimitSwitch& pls, std::string_view text) {
    const auto channel = parseWholeNumber(text);
    if (!channel) return badValue("pls channel", text);
    if (*channel < 0 || *channel >= LimitSwitch::channelCount) {
        return "error: pls channel: no channel " + std::to_string(*channel);
    }
    return pls.describeChannel(static_cast<int>(*channel));
}

// What one "pls set" assigns; applied only once every assignment is good.
struct Settings {
    std::optional<int> scaleFactor;
    std::optional<int> offset;
    std::optional<int> speed;
    std::optional<int> position;
    std::vector<std::pair<std::size_t, std::uint8_t>> config;
};

// The configuration byte a setting names: program, channels, advance0-7, config0-18.
std::optional<std::size_t> configIndex(std::string_view key) {
    if (key == "program") return LimitSwitch::programIndex;
    if (key == "channels") return LimitSwitch::channelsIndex;
    // Gives nothing when the prefix does not match or the number after it is out of range. So
    // "advance8" and "config19" are unknown settings.
    const auto numbered = [&key](std::string_view prefix, std::int64_t count) {
        std::optional<std::int64_t> n;
        if (key.starts_with(prefix))
            n = parseWholeNumberIn(key.substr(prefix.size()), 0, count - 1);
        return n;
    };
    // "advance3" lands on byte 2 + 3 = 5. "config5" names that same byte, and when both appear,
    // the one listed later wins because set() applies the bytes in order.
    if (const auto channel = numbered("advance", LimitSwitch::channelCount)) {
        return LimitSwitch::firstAdvanceIndex + static_cast<std::size_t>(*channel);
    }
    if (const auto index = numbered("config", LimitSwitch::configSize)) {
        return static_cast<std::size_t>(*index);
    }
    return std::nullopt;
}

std::optional<std::string> parseSetting(std::string_view assignment, Settings& settings) {
    const std::string quoted = "'" + std::string(assignment) + "': ";
    // The split is at the first '=', so "scale=3=4" tries to read "3=4" and is refused.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) return quoted + "expected KEY=VALUE";
    const std::string_view key = assignment.substr(0, equals);
    const std::string_view text = assignment.substr(equals + 1);
    std::optional<int>* word = key == "scale"      ? &settings.scaleFactor
                               : key == "offset"   ? &settings.offset
                               : key == "speed"    ? &settings.speed
                               : key == "position" ? &settings.position
                                                   : nullptr;
    const std::optional<std::size_t> index = word ? std::nullopt : configIndex(key);
    if (word == nullptr && !index) return quoted + "unknown setting";
    // The four word settings take 0 to 65535 and configuration bytes take 0 to 255. A repeated
    // word key keeps its last value, while each byte assignment is queued.
    const std::int64_t largest = word ? largestWord : largestByte;
    const auto value = parseWholeNumberIn(text, 0, largest);
    if (!value) return quoted + "expected a whole number from 0 to " + std::to_string(largest);
    if (word) {
        *word = static_cast<int>(*value);
    } else {
        settings.config.emplace_back(*index, static_cast<std::uint8_t>(*value));
    }
    return std::nullopt;
}

// All or nothing; the offset and the position are checked against the scale factor the
// same command sets, and the position is taken last, after the offset it depends on.
std::string set(LimitSwitch& pls, Arguments assignments) {
    const std::string command = "pls set";
    Settings settings;
    for (const std::string_view assignment : assignments) {
        if (auto error = parseSetting(assignment, settings)) return answer(command, error);
    }
    // The checks use the scale this command sets, or the current one when it sets none. With scale
    // 360, "set scale=720 offset=500" passes, and "set offset=500" alone is refused.
    const int scale = settings.scaleFactor.value_or(pls.scaleFactor());
    LimitSwitch::Refusal refusal;
    if (settings.scaleFactor) refusal = LimitSwitch::checkScaleFactor(scale);
    if (!refusal && settings.offset) {
        refusal = LimitSwitch::checkBelowScale("offset", *settings.offset, scale);
    }
    if (!refusal && settings.position) {
        refusal = LimitSwitch::checkBelowScale("position", *settings.position, scale);
    }
    // Nothing has been changed before this return, so a bad assignment leaves the switch as it
    // was.
    if (refusal) return answer(command, refusal);
    // Scale goes first so the offset and position meet the scale already checked. Position goes
    // after the offset, since what it reads depends on the offset. Speed needs no check beyond its
    // 0 to 65535 parse.
    if (settings.scaleFactor) pls.setScaleFactor(*settings.scaleFactor);
    if (settings.offset) pls.setOffset(*settings.offset);
    if (settings.speed) pls.setSpeed(*settings.speed);
    if (settings.position) pls.setPosition(*settings.position);
    for (const auto& [index, value] : settings.config) pls.setConfig(index, value);
    return "ok";
}

bool setBusy(PlsFaults& faults, std::string_view value) {
    // "off" clears both fields and "forever" sets only the flag. A number sets the count and
    // clears the flag, so "busy 0" is the same as "off".
    if (value == "off" || value == "forever") {
        faults.busyPolls = 0;
        faults.busyForever = value == "forever";
        return true;
    }
    const auto polls = parseWholeNumberIn(value, 0, UINT32_MAX);
    if (!polls) return false;
    faults.busyPolls = static_cast<std::uint32_t>(*polls);
    faults.busyForever = false;
    return true;
}

bool setRecallHigh(PlsFaults& faults, std::string_view value) {
    if (value != "on" && value != "off") return false;
    faults.recallHighByte = value == "on";
    return true;
}

void addFaultCommands(BoardControl& control, LimitSwitch& pls) {
    struct Fault {
        const char* name;
        const char* arguments;
        const char* help;
        bool (*set)(PlsFaults&, std::string_view);
    };
    // One command per entry, "pls fault busy" and "pls fault recall-high", each taking exactly one
    // argument that its set function judges.
    static constexpr Fault faults[] = {
        {"busy", "N|forever|off", "answers the ready poll busy N times after each change", setBusy},
        {"recall-high", "on|off", "recalls answer the position high byte 17", setRecallHigh},
    };
    for (const Fault& fault : faults) {
        const std::string name = std::string("pls fault ") + fault.name;
        control.add({.name = name,
                     .arguments = fault.arguments,
                     .help = fault.help,
                     .fewestArguments = 1,
                     .mostArguments = 1,
                     .handler = [&pls, name, set = fault.set](Arguments value) {
                         // The fault is changed in place through faults(), so it takes effect on
                         // the running switch's next poll or recall.
                         return set(pls.faults(), value[0]) ? std::string("ok")
                                                            : badValue(name, value[0]);
                     }});
    }
}

}  // namespace

// Every handler holds `pls` by reference, so the switch must outlive any use of these commands on
// `control`.
void addLimitSwitchCommands(BoardControl& control, LimitSwitch& pls) {
    control.add({.name = "pls status",
                 .help = "the limit switch's scale factor, offset, speed, position and faults",
                 .mostArguments = 0,
                 .handler = [&pls](Arguments) { return status(pls); }});
    control.add({.name = "pls config",
                 .help = "the 19 configuration bytes the PC uploads",
                 .mostArguments = 0,
                 .handler = [&pls](Arguments) { return configText(pls); }});
    control.add({.name = "pls channel",
                 .arguments = "CH",
                 .help = "what channel CH (0 to 7) holds",
                 .fewestArguments = 1,
                 .mostArguments = 1,
                 .handler = [&pls](Arguments ch) { return showChannel(pls, ch[0]); }});
    control.add({.name = "pls set",
                 .arguments = "KEY=VALUE...",
                 .help = "scale, offset, speed (rpm), position, program, channels, advance0-7, "
                         "config0-18; all or none",
                 .fewestArguments = 1,
                 .handler = [&pls](Arguments assignments) { return set(pls, assignments); }});
    control.add({.name = "pls single",
                 .arguments = "CH ON OFF",
                 .help = "channel CH holds one setpoint pair",
                 .fewestArguments = 3,
                 .mostArguments = 3,
                 .handler = withNumbers("pls single", [&pls](const std::vector<int>& n) {
                     return pls.setSingleSetpoint(n[0], n[1], n[2]);
                 })});
    control.add({.name = "pls pulse",
                 .arguments = "CH ON OFF [START]",
                 .help = "channel CH holds a pulse train (START 0 unless given)",
                 .fewestArguments = 3,
                 .mostArguments = 4,
                 .handler = withNumbers("pls pulse", [&pls](const std::vector<int>& n) {
                     // START is the optional fourth word but setPulseTrain() takes it second. So
                     // "pls pulse 0 15 15 30" sets channel 0, start 30, on 15, off 15.
                     return pls.setPulseTrain(n[0], n.size() > 3 ? n[3] : 0, n[1], n[2]);
                 })});
    control.add({.name = "pls clear",
                 .arguments = "CH",
                 .help = "empties channel CH",
                 .fewestArguments = 1,
                 .mostArguments = 1,
                 .handler = withNumbers("pls clear", [&pls](const std::vector<int>& n) {
                     return pls.clearChannel(n[0]);
                 })});
    addFaultCommands(control, pls);
}

std::string limitSwitchCommand(std::string_view text) {
    // Only the first word decides. "scale=720 speed=60" becomes "set scale=720 speed=60", "single
    // 3 1 2" is unchanged, and empty text stays empty.
    text = trimmed(text);
    const std::string_view first = text.substr(0, text.find_first_of(" \t"));
    if (first.find('=') != std::string_view::npos) return "set " + std::string(text);
    return std::string(text);
}

std::optional<std::string> checkLimitSwitchCommands(const std::vector<std::string>& commands) {
    // A board, clock and switch of its own, so checking start commands changes nothing that is
    // running. Commands run in order, so each is judged after the ones before it, e.g. "set
    // scale=720" and then "set offset=500".
    Board board;
    const link::ManualClock clock;
    LimitSwitch pls(board, clock);
    BoardControl control(board);
    addLimitSwitchCommands(control, pls);
    for (const std::string& command : commands) {
        std::string result = control.execute("pls " + command);
        // "ok" and the text of the show commands both pass, and only the first refused command is
        // reported.
        if (!result.starts_with(errorPrefix)) continue;
        result.pop_back();  // the line end
        // "error: pls single: no channel 9" for "single 9 1 2" becomes "'single 9 1 2': pls
        // single: no channel 9".
        return "'" + command + "': " + result.substr(errorPrefix.size());
    }
    return std::nullopt;
}

}  // namespace varnox::sim
