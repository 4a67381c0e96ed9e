/*
 * Turns the command-line words into CliOptions, or into a UsageError carrying the first problem
 * found. parseCliOptions walks the arguments once through ArgReader: each word starting with "--"
 * goes to takeOption, the first other word must be a command word, and every later word becomes an
 * operand of it. Because options may stand anywhere, whatever depends on the command is checked
 * only after the whole list is read: the operands through takeOperands, the unit of --interval,
 * and which options belong to which command. Each take helper returns a message on the first
 * problem, or nothing once it has filled its part of the options.
 */
#include "CliOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "core/JournalTime.h"
#include "core/ProgramFiles.h"
#include "core/TrendCells.h"

namespace varnox::cli {

// Only printed text; nothing below reads it, so a new command or option must be added here as well
// as in the parser.
const char* const usageText =
    "usage: varnox-cli [--port N | --device PATH] [--baud 9600|19200] [--folder DIR]\n"
    "                  [--trace [bytes|decoded]]\n"
    "                  read ADDR... | write ADDR VALUE | watch ADDR... [--count N] [--interval "
    "MS]\n"
    "                  | upload prog|cal FILE [--no-verify] | download prog|cal FILE "
    "[--no-verify]\n"
    "                  | undo prog|cal|pls | export FILE OUT\n"
    "                  | compare prog|cal|pls FILE [--all] [--write ROW]... [--take ROW]...\n"
    "                  | report FILE --pdf OUT [--landscape]\n"
    "                  | pls show | pls offset POSITION | pls single CH ON OFF\n"
    "                  | pls pulse CH ON OFF [START] | pls clear CH | ident\n"
    "                  | program dump FILE.tvr [--yes] | program upload FILE.tvr [--no-verify]\n"
    "                  | ports [--map N DEVICE] | journal [--since TIME] | shifts\n"
    "                  | log CELL... --interval SECONDS [--csv FILE] [--duration SECONDS]\n"
    "                        [--setup FILE]   (CELL: cpm, pmt-average, gain, threshold,\n"
    "                        good-rate, reject-rate, or an address such as W1234)\n"
    "       varnox-cli --help | --version\n";

namespace {

// The whole text must be a number: "1.5x" and "" are refused because end must reach the end of the
// text, and "inf" or "nan" are refused by isfinite.
std::optional<double> decimalNumber(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Base ten whole numbers only; a value beyond long long gives result_out_of_range and so nothing,
// and a leading '+' or space is refused by from_chars.
std::optional<long long> wholeNumber(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Walks the arguments by index and keeps the last error message; m_args is a reference, so the
// vector passed in must outlive the reader.
class ArgReader {
public:
    explicit ArgReader(const std::vector<std::string>& args) : m_args(args) {}
    bool done() const { return m_next >= m_args.size(); }
    // No bounds check: callers test done() or peekIs() first.
    const std::string& next() { return m_args[m_next++]; }
    bool peekIs(std::initializer_list<const char*> words) const {
        if (done()) return false;
        return std::any_of(words.begin(), words.end(),
                           [&](const char* word) { return m_args[m_next] == word; });
    }
    // Takes the following argument whatever it is, so "--csv --all" gives "--all" as the path.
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
    // The range is inclusive; for --port 1 to 99, "0", "100" and "7a" all get the same message
    // naming the range and the text.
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
    // Replaces any earlier message; parseCliOptions reports only error() after a false return.
    void fail(std::string message) { m_error = std::move(message); }

private:
    const std::vector<std::string>& m_args;
    std::size_t m_next = 0;
    std::string m_error;
};

// --trace alone prints bytes; "bytes" or "decoded" after it (or after "=") chooses.
bool takeTraceForm(ArgReader& reader, const std::string& arg, CliOptions& options) {
    // Set before the form is checked; a bad form still fails the whole parse, so the flag is never
    // used then.
    options.trace = true;
    std::string form =
        arg == "--trace" ? std::string() : arg.substr(std::string("--trace=").size());
    // Only the bare form peeks: "--trace decoded" takes "decoded", while "--trace read" leaves
    // "read" to be read as the command.
    if (arg == "--trace" && reader.peekIs({"bytes", "decoded"})) form = reader.next();
    // "--trace=" leaves an empty form and is refused here; the bare --trace with an empty form is
    // not.
    if (arg != "--trace" && form != "bytes" && form != "decoded") {
        reader.fail("--trace takes bytes or decoded, not \"" + form + "\"");
        return false;
    }
    // Any form other than "decoded", including the empty form of a bare --trace, means bytes.
    options.traceDecoded = form == "decoded";
    return true;
}

// What a log's --interval and --duration take: from a tenth of a second to a day between
// samples, for up to a year.
constexpr double shortestLogInterval = 0.1;
constexpr double longestLogInterval = 24.0 * 3600;
// 366 days, 31,622,400 seconds, so a leap year fits.
constexpr double maximumLogSeconds = 366.0 * 24 * 3600;

// Options may stand anywhere; returns false when an option was malformed. `interval` keeps
// --interval's text until the command says what unit it is in.
bool takeOption(ArgReader& reader, const std::string& arg, CliOptions& options,
                std::optional<std::string>& interval) {
    // rfind at position 0 is a prefix test.
    if (arg == "--trace" || arg.rfind("--trace=", 0) == 0) {
        if (!takeTraceForm(reader, arg, options)) return false;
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
        // The range check gives its own message outside 9600 to 19200; inside it, 14400 passes
        // numberOf and is then refused here.
        const auto n = reader.numberOf(arg, 9600, 19200);
        if (!n || (*n != 9600 && *n != 19200)) {
            reader.fail("--baud takes 9600 or 19200");
            return false;
        }
        options.baud = static_cast<int>(*n);
    } else if (arg == "--pdf") {
        const auto path = reader.pathOf(arg);
        if (!path) return false;
        options.pdf = *path;
    } else if (arg == "--map") {
        // Reads two following arguments, a port number and then a device path; if either is
        // missing or malformed the option fails.
        const auto n = reader.numberOf(arg, 1, 99);
        if (!n) return false;
        const auto device = reader.pathOf(arg);
        if (!device) return false;
        options.mapPort = static_cast<int>(*n);
        options.mapDevice = *device;
    } else if (arg == "--since") {
        const auto text = reader.valueOf(arg);
        if (!text) return false;
        // The time is only checked here; the text itself is kept for the journal command.
        if (!core::parseJournalTime(*text)) {
            reader.fail(
                "--since takes a time such as 2026-12-13T18:00 or "
                "2026-12-13T18:00:00+01:00, not \"" +
                *text + "\"");
            return false;
        }
        options.since = *text;
    } else if (arg == "--write" || arg == "--take") {
        // Kept as text in the order given, so --write and --take may repeat.
        const auto row = reader.valueOf(arg);
        if (!row) return false;
        (arg == "--write" ? options.writes : options.takes).push_back(*row);
    } else if (arg == "--all") {
        options.all = true;
    } else if (arg == "--landscape") {
        options.landscape = true;
    } else if (arg == "--yes") {
        options.yes = true;
    } else if (arg == "--no-verify") {
        // parseCliOptions treats a cleared verify as --no-verify given and checks at the end that
        // the command takes it.
        options.verify = false;
    } else if (arg == "--help") {
        options.help = true;
    } else if (arg == "--version") {
        options.version = true;
    } else if (arg == "--count") {
        // Options given twice keep the later value, here and for the others that store a single
        // value.
        const auto n = reader.numberOf(arg, 1, 1'000'000'000);
        if (!n) return false;
        options.count = *n;
    } else if (arg == "--interval") {
        // Milliseconds for watch, seconds for log: read once the command is known.
        const auto text = reader.valueOf(arg);
        if (!text) return false;
        // Only the text is kept; a later --interval replaces an earlier one.
        interval = *text;
    } else if (arg == "--csv" || arg == "--setup") {
        const auto path = reader.pathOf(arg);
        if (!path) return false;
        (arg == "--csv" ? options.csv : options.setup) = *path;
    } else if (arg == "--duration") {
        const auto text = reader.valueOf(arg);
        if (!text) return false;
        const auto seconds = decimalNumber(*text);
        // Durations above maximumLogSeconds are refused too, with the same message.
        if (!seconds || *seconds <= 0 || *seconds > maximumLogSeconds) {
            reader.fail("--duration takes seconds above 0, not \"" + *text + "\"");
            return false;
        }
        options.durationSeconds = *seconds;
    } else {
        // Covers misspelled options as well, since every word starting with "--" and longer than
        // two characters reaches here.
        reader.fail("unknown option " + arg);
        return false;
    }
    return true;
}

// Every word here must have a branch in takeOperands; a word with no branch there falls through to
// its last branch and becomes a watch.
const std::string commandWords[] = {"read",    "write", "watch",  "upload", "download", "compare",
                                    "export",  "pls",   "ident",  "report", "program",  "ports",
                                    "journal", "undo",  "shifts", "log"};

bool isCommandWord(const std::string& word) {
    return std::find(std::begin(commandWords), std::end(commandWords), word) !=
           std::end(commandWords);
}

// An empty path would quietly stand for the current folder, so it is refused.
std::optional<std::string> takePath(const std::string& command, const std::string& operand,
                                    std::filesystem::path& path) {
    // Writes the path only when it is accepted; the returned text is the problem, nothing means
    // success.
    if (operand.empty()) return command + " needs a file, not an empty text";
    path = operand;
    return std::nullopt;
}

std::optional<std::string> takeTransfer(const std::string& word,
                                        const std::vector<std::string>& operands,
                                        CliOptions& options) {
    options.command = word == "upload" ? Command::Upload : Command::Download;
    // Exactly two operands: the group and the set-up file.
    if (operands.size() != 2) return word + " takes prog or cal and a set-up file";
    if (operands[0] == "prog") {
        options.group = Group::Prog;
    } else if (operands[0] == "cal") {
        options.group = Group::Cal;
    } else {
        return word + " takes prog or cal, not \"" + operands[0] + "\"";
    }
    return takePath(word, operands[1], options.file);
}

std::optional<std::string> takeUndo(const std::vector<std::string>& operands, CliOptions& options) {
    options.command = Command::Undo;
    if (operands.size() != 1) return std::string("undo takes prog, cal or pls");
    // "pls" here is Group::LimitSwitch.
    const std::pair<const char*, Group> groups[] = {
        {"prog", Group::Prog}, {"cal", Group::Cal}, {"pls", Group::LimitSwitch}};
    for (const auto& [name, group] : groups) {
        if (operands[0] == name) {
            options.group = group;
            return std::nullopt;
        }
    }
    return "undo takes prog, cal or pls, not \"" + operands[0] + "\"";
}

std::optional<std::string> takeCompare(const std::vector<std::string>& operands,
                                       CliOptions& options) {
    options.command = Command::Compare;
    if (operands.size() != 2)
        return std::string("compare takes prog, cal or pls and a set-up file");
    if (operands[0] == "prog") {
        options.group = Group::Prog;
    } else if (operands[0] == "cal") {
        options.group = Group::Cal;
    } else if (operands[0] == "pls") {
        options.group = Group::LimitSwitch;
    } else {
        return "compare takes prog, cal or pls, not \"" + operands[0] + "\"";
    }
    return takePath("compare", operands[1], options.file);
}

std::optional<std::string> takeExport(const std::vector<std::string>& operands,
                                      CliOptions& options) {
    options.command = Command::Export;
    // The first operand is the set-up file read, the second the text file written.
    if (operands.size() != 2) return "export takes a set-up file and the text file to write";
    if (auto problem = takePath("export", operands[0], options.file)) return problem;
    return takePath("export", operands[1], options.output);
}

// The PDF file comes with --pdf, which the option reader took already.
std::optional<std::string> takeReport(const std::vector<std::string>& operands,
                                      CliOptions& options) {
    options.command = Command::Report;
    // --pdf may stand before or after the command, since every option is read before takeOperands
    // runs.
    if (operands.size() != 1 || options.pdf.empty()) {
        return "report takes a set-up file and --pdf with the PDF file to write";
    }
    return takePath("report", operands[0], options.file);
}

// One row per pls subcommand: fewest and most bound the count of operands after the subcommand's
// word, and numbers is the text shown when that count is wrong.
struct PlsForm {
    const char* name;
    Command command;
    std::size_t fewest;
    std::size_t most;
    const char* numbers;
};

const PlsForm plsForms[] = {
    {"show", Command::PlsShow, 0, 0, ""},
    {"offset", Command::PlsOffset, 1, 1, "POSITION"},
    {"single", Command::PlsSingle, 3, 3, "CH ON OFF"},
    {"pulse", Command::PlsPulse, 3, 4, "CH ON OFF [START]"},
    {"clear", Command::PlsClear, 1, 1, "CH"},
};

// The link checks the values against the board's limit switch; here they only need to be
// numbers that cannot overflow on the way there.
constexpr long long largestPlsNumber = 1'000'000'000;

// For "pls pulse 2 10 20", count is 3, within 3 to 4, and numbers becomes {2, 10, 20}; "pls show
// x" gets "pls show takes nothing more".
std::optional<std::string> takePls(const std::vector<std::string>& operands, CliOptions& options) {
    // No operands maps to the end of the table, so "pls" alone gets the list of subcommands.
    const auto form =
        operands.empty()
            ? std::end(plsForms)
            : std::find_if(std::begin(plsForms), std::end(plsForms),
                           [&](const PlsForm& candidate) { return operands[0] == candidate.name; });
    if (form == std::end(plsForms)) return "pls takes show, offset, single, pulse or clear";
    options.command = form->command;
    const std::string name = std::string("pls ") + form->name;
    const std::size_t count = operands.size() - 1;
    if (count < form->fewest || count > form->most) {
        return form->most == 0 ? name + " takes nothing more" : name + " takes " + form->numbers;
    }
    for (std::size_t i = 1; i < operands.size(); ++i) {
        const auto number = wholeNumber(operands[i]);
        // Limiting to plus or minus a billion keeps every value within int, so the cast below
        // cannot overflow; negative values such as "-5" reach here because a single dash is not an
        // option.
        if (!number || *number < -largestPlsNumber || *number > largestPlsNumber) {
            return name + " takes whole numbers, not \"" + operands[i] + "\"";
        }
        options.numbers.push_back(static_cast<int>(*number));
    }
    return std::nullopt;
}

// A program file set is named by its .tvr file; any other name would be cut to make the
// names of the set.
std::optional<std::string> takeProgram(const std::vector<std::string>& operands,
                                       CliOptions& options) {
    if (operands.size() != 2 || (operands[0] != "dump" && operands[0] != "upload")) {
        return "program takes dump or upload and a program file";
    }
    options.command = operands[0] == "dump" ? Command::ProgramDump : Command::ProgramUpload;
    const std::string& file = operands[1];
    // The name is stored as given once programFileSet accepts it.
    if (!core::programFileSet(file)) {
        return "program takes a program file ending in .tvr, not \"" + file + "\"";
    }
    options.file = file;
    return std::nullopt;
}

std::optional<std::string> takeLog(const std::vector<std::string>& operands, CliOptions& options) {
    options.command = Command::Log;
    if (operands.empty()) return std::string("log takes the cells to log");
    for (const std::string& cell : operands) {
        // The first cell trendCell does not know is reported; the cells are stored only when all
        // pass.
        if (!core::trendCell(cell)) {
            return "not a cell to log: \"" + cell +
                   "\" (give cpm, pmt-average, gain, threshold, good-rate, reject-rate or a "
                   "board address such as W1234)";
        }
    }
    options.cells = operands;
    return std::nullopt;
}

// --interval as the command takes it: milliseconds for watch, seconds for log.
std::optional<std::string> takeInterval(const std::optional<std::string>& text,
                                        CliOptions& options) {
    // Log needs --interval; for watch it is optional.
    if (options.command == Command::Log) {
        if (!text) return std::string("log takes --interval SECONDS");
        const auto seconds = decimalNumber(*text);
        if (!seconds || *seconds < shortestLogInterval || *seconds > longestLogInterval) {
            return "--interval takes seconds from 0.1 to 86400 for log, not \"" + *text + "\"";
        }
        // Seconds to milliseconds, rounded: 2.5 gives 2500, and the longest, 86400, gives
        // 86,400,000, which fits in int.
        options.intervalMs = static_cast<int>(std::lround(*seconds * 1000));
        return std::nullopt;
    }
    // Without --interval, commands other than log keep the default intervalMs.
    if (!text) return std::nullopt;
    if (options.command != Command::Watch)
        return std::string("--interval belongs to watch and log");
    const auto ms = wholeNumber(*text);
    // Zero is allowed, so watch passes run back to back; 3,600,000 milliseconds is one hour.
    if (!ms || *ms < 0 || *ms > 3'600'000) {
        return "--interval takes a number from 0 to 3600000, not \"" + *text + "\"";
    }
    options.intervalMs = static_cast<int>(*ms);
    return std::nullopt;
}

std::optional<std::string> takeOperands(const std::string& word,
                                        const std::vector<std::string>& operands,
                                        CliOptions& options) {
    if (word == "upload" || word == "download") return takeTransfer(word, operands, options);
    if (word == "compare") return takeCompare(operands, options);
    if (word == "export") return takeExport(operands, options);
    if (word == "undo") return takeUndo(operands, options);
    if (word == "report") return takeReport(operands, options);
    if (word == "pls") return takePls(operands, options);
    if (word == "ident") {
        options.command = Command::Ident;
        if (!operands.empty()) return std::string("ident takes nothing more");
        return std::nullopt;
    }
    if (word == "program") return takeProgram(operands, options);
    if (word == "log") return takeLog(operands, options);
    if (word == "ports") {
        options.command = Command::Ports;
        if (!operands.empty()) return std::string("ports takes nothing more than --map N DEVICE");
        return std::nullopt;
    }
    if (word == "journal") {
        options.command = Command::Journal;
        if (!operands.empty()) return std::string("journal takes nothing more than --since TIME");
        return std::nullopt;
    }
    if (word == "shifts") {
        options.command = Command::Shifts;
        if (!operands.empty()) return std::string("shifts takes nothing more");
        return std::nullopt;
    }
    if (word == "write") {
        options.command = Command::Write;
        if (operands.size() != 2) return "write takes an address and a value";
        options.addresses = {operands[0]};
        options.value = operands[1];
        return std::nullopt;
    }
    // Only read and watch reach here, since isCommandWord let no other word through and every
    // other word returned above.
    options.command = word == "read" ? Command::Read : Command::Watch;
    if (operands.empty()) return "no address given";
    options.addresses = operands;
    return std::nullopt;
}

}  // namespace

// Problems are reported one at a time, in the order of the checks below.
std::variant<CliOptions, UsageError> parseCliOptions(const std::vector<std::string>& args) {
    CliOptions options;
    ArgReader reader(args);
    std::optional<std::string> command;
    std::vector<std::string> operands;
    std::optional<std::string> interval;
    while (!reader.done()) {
        const std::string arg = reader.next();
        // "--" alone is two characters and so not an option: it is checked as a command word, or
        // kept as an operand.
        if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            if (!takeOption(reader, arg, options, interval)) return UsageError{reader.error()};
        } else if (!command) {
            if (!isCommandWord(arg)) return UsageError{"unknown command " + arg};
            command = arg;
        } else {
            operands.push_back(arg);
        }
    }
    // Asked for the usage or the version, the program does nothing else.
    if (options.help || options.version) return options;
    if (!command) return UsageError{"no command given"};
    if (options.port && options.device) return UsageError{"give --port or --device, not both"};
    // Operands are checked before any misplaced option, so a bad operand is the problem reported
    // first.
    if (const auto problem = takeOperands(*command, operands, options)) return UsageError{*problem};
    if (options.command != Command::Watch && options.count) {
        return UsageError{"--count belongs to watch"};
    }
    // Runs after takeOperands because the unit of --interval depends on options.command.
    if (const auto problem = takeInterval(interval, options)) return UsageError{*problem};
    if (options.command != Command::Log &&
        (options.csv || options.durationSeconds || options.setup)) {
        return UsageError{"--csv, --duration and --setup belong to log"};
    }
    if (options.command != Command::Report && (!options.pdf.empty() || options.landscape)) {
        return UsageError{"--pdf and --landscape belong to report"};
    }
    if (options.mapPort && options.command != Command::Ports) {
        return UsageError{"--map belongs to ports"};
    }
    if (options.since && options.command != Command::Journal) {
        return UsageError{"--since belongs to journal"};
    }
    if ((options.all || !options.writes.empty() || !options.takes.empty()) &&
        options.command != Command::Compare) {
        return UsageError{"--all, --write and --take belong to compare"};
    }
    if (options.yes && options.command != Command::ProgramDump) {
        return UsageError{"--yes belongs to program dump"};
    }
    // Only these commands take --no-verify.
    const bool verifies = options.command == Command::Upload ||
                          options.command == Command::Download ||
                          options.command == Command::ProgramUpload;
    if (!options.verify && !verifies) {
        return UsageError{"--no-verify belongs to upload, download and program upload"};
    }
    return options;
}

}  // namespace varnox::cli
