#include "CliOptions.h"

#include <charconv>

namespace varnox::cli {

const char* const usageText =
    "usage: varnox-cli [--port N | --device PATH] [--baud 9600|19200] [--folder DIR] [--trace]\n"
    "                  read ADDR... | write ADDR VALUE | watch ADDR... [--count N] [--interval "
    "MS]\n";

namespace {

std::optional<long long> wholeNumber(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

class ArgReader {
public:
    explicit ArgReader(const std::vector<std::string>& args) : m_args(args) {}
    bool done() const { return m_next >= m_args.size(); }
    const std::string& next() { return m_args[m_next++]; }
    std::optional<std::string> valueOf(const std::string& option) {
        if (done()) {
            m_error = option + " needs a value";
            return std::nullopt;
        }
        return next();
    }
    // An empty path would quietly stand for something else (the settings file's port, the
    // current folder), so it is refused.
    std::optional<std::filesystem::path> pathOf(const std::string& option) {
        const auto text = valueOf(option);
        if (!text) return std::nullopt;
        if (text->empty()) {
            m_error = option + " needs a path, not an empty text";
            return std::nullopt;
        }
        return std::filesystem::path(*text);
    }
    std::optional<long long> numberOf(const std::string& option, long long low, long long high) {
        const auto text = valueOf(option);
        if (!text) return std::nullopt;
        const auto number = wholeNumber(*text);
        if (!number || *number < low || *number > high) {
            m_error = option + " takes a number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not \"" + *text + "\"";
            return std::nullopt;
        }
        return number;
    }
    const std::string& error() const { return m_error; }
    void fail(std::string message) { m_error = std::move(message); }

private:
    const std::vector<std::string>& m_args;
    std::size_t m_next = 0;
    std::string m_error;
};

// Options may stand anywhere; returns false when an option was malformed.
bool takeOption(ArgReader& reader, const std::string& arg, CliOptions& options) {
    if (arg == "--trace") {
        options.trace = true;
    } else if (arg == "--port") {
        const auto n = reader.numberOf(arg, 1, 99);
        if (!n) return false;
        options.port = static_cast<int>(*n);
    } else if (arg == "--device") {
        options.device = reader.pathOf(arg);
        if (!options.device) return false;
    } else if (arg == "--folder") {
        options.folder = reader.pathOf(arg);
        if (!options.folder) return false;
    } else if (arg == "--baud") {
        const auto n = reader.numberOf(arg, 9600, 19200);
        if (!n || (*n != 9600 && *n != 19200)) {
            reader.fail("--baud takes 9600 or 19200");
            return false;
        }
        options.baud = static_cast<int>(*n);
    } else if (arg == "--count") {
        const auto n = reader.numberOf(arg, 1, 1'000'000'000);
        if (!n) return false;
        options.count = *n;
    } else if (arg == "--interval") {
        const auto n = reader.numberOf(arg, 0, 3'600'000);
        if (!n) return false;
        options.intervalMs = static_cast<int>(*n);
    } else {
        reader.fail("unknown option " + arg);
        return false;
    }
    return true;
}

std::optional<Command> commandNamed(const std::string& word) {
    if (word == "read") return Command::Read;
    if (word == "write") return Command::Write;
    if (word == "watch") return Command::Watch;
    return std::nullopt;
}

std::optional<std::string> checkShape(const CliOptions& options,
                                      const std::vector<std::string>& operands) {
    if (options.port && options.device) return "give --port or --device, not both";
    if (options.command == Command::Write && operands.size() != 2) {
        return "write takes an address and a value";
    }
    if (options.command != Command::Write && operands.empty()) return "no address given";
    if (options.command != Command::Watch && (options.count || options.intervalMs != 500)) {
        return "--count and --interval belong to watch";
    }
    return std::nullopt;
}

}  // namespace

std::variant<CliOptions, UsageError> parseCliOptions(const std::vector<std::string>& args) {
    CliOptions options;
    ArgReader reader(args);
    std::optional<Command> command;
    std::vector<std::string> operands;
    while (!reader.done()) {
        const std::string arg = reader.next();
        if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            if (!takeOption(reader, arg, options)) return UsageError{reader.error()};
        } else if (!command) {
            command = commandNamed(arg);
            if (!command) return UsageError{"unknown command " + arg};
        } else {
            operands.push_back(arg);
        }
    }
    if (!command) return UsageError{"no command given"};
    options.command = *command;
    if (const auto problem = checkShape(options, operands)) return UsageError{*problem};
    if (options.command == Command::Write) {
        options.addresses = {operands[0]};
        options.value = operands[1];
    } else {
        options.addresses = operands;
    }
    return options;
}

}  // namespace varnox::cli
