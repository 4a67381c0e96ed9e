/*
 * Parses varnox-board's arguments against a static table. The table maps each option name to
 * whether it takes a value and to a function that stores it. parse walks the arguments in order,
 * looks each name up, takes the following argument as its value and lets the store function refuse
 * it. After the loop come the checks that span several options: --com and --folder must come
 * together, and the --pls commands are checked as one sequence. A repeated single-valued option
 * overwrites its earlier value, while each --pls is appended.
 */
#include "BoardOptions.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

#include "LimitSwitchCommands.h"
#include "TextNumber.h"

namespace varnox::sim {
namespace {

// The PC program offers ports 1 to 99.
constexpr int highestComPort = 99;

// Stores an option's value; false when the value is bad, with `error` set when there is
// more to say than that.
using Store = std::function<bool(BoardOptions&, const std::string& value, std::string& error)>;

// With takesValue false the option is a flag, and the next argument is read as another option
// name.
struct Option {
    bool takesValue = true;
    Store store;
};

template <typename Set>
Option number(std::int64_t low, std::int64_t high, Set set) {
    return {true, [=](BoardOptions& options, const std::string& text, std::string&) {
                const auto value = parseWholeNumberIn(text, low, high);
                if (!value) return false;
                set(options, *value);
                return true;
            }};
}

template <typename Set>
Option flag(Set set) {
    return {false, [=](BoardOptions& options, const std::string&, std::string&) {
                set(options);
                return true;
            }};
}

bool storeCable(BoardOptions& options, const std::string& value, std::string&) {
    const std::optional<Cable> cable = parseCable(value);
    if (!cable) return false;
    options.cable = *cable;
    return true;
}

bool storeBaud(BoardOptions& options, const std::string& value, std::string&) {
    // Only these two exact texts get through, so std::stoi always gets a valid number.
    if (value != "9600" && value != "19200") return false;
    options.baud = std::stoi(value);
    return true;
}

const std::map<std::string, Option>& optionTable() {
    using Opts = BoardOptions;
    static const std::map<std::string, Option> table = {
        {"--com", number(1, highestComPort, [](Opts& o, std::int64_t v) { o.comPort = int(v); })},
        {"--folder",
         {true,
          [](Opts& o, const std::string& v, std::string&) {
              o.folder = v;
              // An empty folder is stored but refused; its emptiness also decides the --com
              // pairing check below.
              return !v.empty();
          }}},
        {"--set",
         {true,
          [](Opts& o, const std::string& v, std::string& error) {
              // The presets call returns a message only on failure, and value_or turns success
              // into an empty string, which is what the return tests.
              error = o.presets.add(v, "--set").value_or("");
              return error.empty();
          }}},
        {"--preset",
         {true,
          [](Opts& o, const std::string& v, std::string& error) {
              error = o.presets.addFile(v).value_or("");
              return error.empty();
          }}},
        {"--cable", {true, storeCable}},
        {"--log",
         {true,
          [](Opts& o, const std::string& v, std::string&) {
              o.logFile = v;
              return !v.empty();
          }}},
        {"--baud", {true, storeBaud}},
        {"--silent", flag([](Opts& o) { o.faults.silent = true; })},
        {"--silent-after",
         number(0, INT64_MAX,
                [](Opts& o, std::int64_t v) { o.faults.silentAfter = std::uint64_t(v); })},
        {"--wrong-echo",
         number(1, INT64_MAX,
                [](Opts& o, std::int64_t v) { o.faults.wrongEchoOn = std::uint64_t(v); })},
        {"--attention-reply",
         number(0, 255,
                [](Opts& o, std::int64_t v) { o.faults.attentionReply = std::uint8_t(v); })},
        {"--reply-delay", number(0, BoardFaults::longestReplyDelayMs,
                                 [](Opts& o, std::int64_t v) {
                                     o.faults.replyDelay = std::chrono::milliseconds(v);
                                 })},
        {"--control", flag([](Opts& o) { o.control = true; })},
        {"--machine", flag([](Opts& o) { o.machine = true; })},
        {"--machine-speed", number(1, Machine::fastestSpeed,
                                   [](Opts& o, std::int64_t v) { o.machineSpeed = int(v); })},
        {"--pls",
         {true,
          [](Opts& o, const std::string& v, std::string&) {
              // Any text is accepted at this point; the whole list is checked after the loop.
              o.plsCommands.push_back(limitSwitchCommand(v));
              return true;
          }}},
        {"--help", flag([](Opts& o) { o.help = true; })},
        {"--version", flag([](Opts& o) { o.version = true; })},
    };
    return table;
}

}  // namespace

std::optional<BoardOptions> BoardOptions::parse(const std::vector<std::string>& args,
                                                std::string& error) {
    BoardOptions options;
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& name = args[at];
        const auto option = optionTable().find(name);
        if (option == optionTable().end()) {
            error = "unknown option " + name;
            return std::nullopt;
        }
        // A value-taking option given as the last argument has nothing after it.
        const bool hasValue = option->second.takesValue && at + 1 < args.size();
        if (option->second.takesValue && !hasValue) {
            error = "missing value for " + name;
            return std::nullopt;
        }
        // ++at consumes the value so the loop does not read it as a name: for "--com 3 --silent",
        // `at` goes 0, then 1 for the value, then 2.
        const std::string value = hasValue ? args[++at] : std::string();
        if (!option->second.store(options, value, error)) {
            // Store functions that leave no message get the generic text, e.g. "bad value for
            // --baud: '4800'".
            if (error.empty()) error = "bad value for " + name + ": '" + value + "'";
            return std::nullopt;
        }
    }
    // The sides differ only when one of the two is given: --com 3 alone gives true != false.
    // Giving neither passes.
    if (options.comPort.has_value() != !options.folder.empty()) {
        error = "--com and --folder go together";
        return std::nullopt;
    }
    // Checked as a sequence: whether a setpoint fits depends on the scale set before it.
    if (const auto refused = checkLimitSwitchCommands(options.plsCommands)) {
        error = "--pls: " + *refused;
        return std::nullopt;
    }
    return options;
}

}  // namespace varnox::sim
