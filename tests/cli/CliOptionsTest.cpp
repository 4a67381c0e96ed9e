// What varnox-cli takes from its command line, and what it refuses with which words.
#include <gtest/gtest.h>

#include "CliOptions.h"

namespace varnox::cli {
namespace {

// Records a non-fatal failure with the refusal's words and returns default options, so the test
// goes on and its later expectations fail against the defaults.
CliOptions accepted(const std::vector<std::string>& args) {
    const auto parsed = parseCliOptions(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        ADD_FAILURE() << "refused: " << usage->message;
        return {};
    }
    return std::get<CliOptions>(parsed);
}

// A line that should be refused but is accepted yields "(accepted)", which then shows as a
// mismatch against the expected reason.
std::string refusal(const std::vector<std::string>& args) {
    const auto parsed = parseCliOptions(args);
    const auto* usage = std::get_if<UsageError>(&parsed);
    return usage ? usage->message : "(accepted)";
}

// Options stand before, between and after the command's operands. The operands are still collected
// in order as addresses. For watch, --interval is read as whole milliseconds, so 0 is accepted.
TEST(CliOptions, OptionsMayStandAnywhereAroundTheCommand) {
    const CliOptions options =
        accepted({"watch", "--port", "3", "B34", "--baud", "19200", "W628", "--count", "5",
                  "--interval", "0", "--trace", "--folder", "/tmp/varnox"});
    EXPECT_EQ(options.command, Command::Watch);
    EXPECT_EQ(options.port, 3);
    EXPECT_EQ(options.baud, 19200);
    EXPECT_EQ(options.addresses, (std::vector<std::string>{"B34", "W628"}));
    EXPECT_EQ(options.count, 5);
    // A bare --trace is followed here by --folder, which is not taken as its value.
    EXPECT_EQ(options.intervalMs, 0);
    EXPECT_TRUE(options.trace);
    EXPECT_EQ(options.folder, std::filesystem::path("/tmp/varnox"));
}

// A bare --trace means bytes. A following "bytes" or "decoded" is taken as its value, while any
// other word (here "read") stays the command. The check on addresses shows that B34 is not
// swallowed in any form.
TEST(CliOptions, TraceTakesBytesOrDecoded) {
    struct Case {
        std::vector<std::string> args;
        bool decoded;
    };
    const Case cases[] = {{{"--trace", "read", "B34"}, false},
                          {{"--trace", "bytes", "read", "B34"}, false},
                          {{"read", "B34", "--trace", "decoded"}, true},
                          {{"--trace=decoded", "read", "B34"}, true}};
    for (const Case& c : cases) {
        const CliOptions options = accepted(c.args);
        EXPECT_TRUE(options.trace) << c.args[0];
        EXPECT_EQ(options.traceDecoded, c.decoded) << c.args[0];
        EXPECT_EQ(options.addresses, std::vector<std::string>{"B34"}) << c.args[0];
    }
    // The inline form is checked against the same two words, and the refusal quotes the word
    // given.
    EXPECT_EQ(refusal({"--trace=words", "read", "B34"}),
              "--trace takes bytes or decoded, not \"words\"");
}

// Each command fills its own fields. A group word is mapped to the Group enum, as pls is to
// Group::LimitSwitch for both undo and compare.
TEST(CliOptions, EachCommandTakesItsOperands) {
    const CliOptions write = accepted({"write", "F18", "0"});
    EXPECT_EQ(write.command, Command::Write);
    EXPECT_EQ(write.addresses, std::vector<std::string>{"F18"});
    EXPECT_EQ(write.value, "0");

    const CliOptions upload = accepted({"upload", "cal", "line.sdt", "--device", "/dev/pts/4"});
    EXPECT_EQ(upload.command, Command::Upload);
    EXPECT_EQ(upload.group, Group::Cal);
    EXPECT_EQ(upload.file, std::filesystem::path("line.sdt"));
    EXPECT_EQ(upload.device, std::filesystem::path("/dev/pts/4"));
    // verify is on unless --no-verify is given; the next two lines clear it for download and
    // program upload.
    EXPECT_TRUE(upload.verify);
    EXPECT_FALSE(accepted({"download", "prog", "a.sdt", "--no-verify"}).verify);
    EXPECT_FALSE(accepted({"program", "upload", "p.tvr", "--no-verify"}).verify);

    const CliOptions undo = accepted({"undo", "pls"});
    EXPECT_EQ(undo.command, Command::Undo);
    EXPECT_EQ(undo.group, Group::LimitSwitch);

    // --write and --take are gathered into lists, and --all is a flag; all three belong to
    // compare.
    const CliOptions compare =
        accepted({"compare", "pls", "a.sdt", "--all", "--write", "on3", "--take", "offset"});
    EXPECT_EQ(compare.command, Command::Compare);
    EXPECT_EQ(compare.group, Group::LimitSwitch);
    EXPECT_TRUE(compare.all);
    EXPECT_EQ(compare.writes, std::vector<std::string>{"on3"});
    EXPECT_EQ(compare.takes, std::vector<std::string>{"offset"});

    const CliOptions report = accepted({"report", "a.sdt", "--pdf", "a.pdf", "--landscape"});
    EXPECT_EQ(report.command, Command::Report);
    EXPECT_EQ(report.pdf, std::filesystem::path("a.pdf"));
    EXPECT_TRUE(report.landscape);

    // The numbers after pls pulse are whole numbers in order. -5 is taken as a number, not read as
    // an option.
    const CliOptions pulse = accepted({"pls", "pulse", "0", "10", "20", "-5"});
    EXPECT_EQ(pulse.command, Command::PlsPulse);
    EXPECT_EQ(pulse.numbers, (std::vector<int>{0, 10, 20, -5}));

    const CliOptions log = accepted({"log", "cpm", "W1234", "--interval", "0.5", "--csv", "a.csv",
                                     "--duration", "90", "--setup", "line.sdt"});
    EXPECT_EQ(log.command, Command::Log);
    EXPECT_EQ(log.cells, (std::vector<std::string>{"cpm", "W1234"}));
    // Cells to log may be names or board addresses, and they go to cells, not to addresses.
    EXPECT_TRUE(log.addresses.empty()) << "log's cells are no addresses to check";
    // For log, --interval is in seconds and may have a fraction, so 0.5 is stored as 500 ms in the
    // same field watch fills with milliseconds.
    EXPECT_EQ(log.intervalMs, 500);
    EXPECT_EQ(log.csv, std::filesystem::path("a.csv"));
    // --duration is kept as seconds in a double.
    EXPECT_EQ(log.durationSeconds, 90.0);
    EXPECT_EQ(log.setup, std::filesystem::path("line.sdt"));

    // --yes may stand after the program file and is recorded for program dump.
    const CliOptions dump = accepted({"program", "dump", "prog.tvr", "--yes"});
    EXPECT_EQ(dump.command, Command::ProgramDump);
    EXPECT_TRUE(dump.yes);
    EXPECT_EQ(dump.file, std::filesystem::path("prog.tvr"));
}

// Asked for the usage or the version, the command line needs nothing else and does nothing.
TEST(CliOptions, HelpAndVersionStandAlone) {
    // --help and --version are accepted without any command or operand.
    EXPECT_TRUE(accepted({"--help"}).help);
    EXPECT_TRUE(accepted({"--version"}).version);
    // After a known command, --help is accepted even though read's address is missing.
    EXPECT_TRUE(accepted({"read", "--help"}).help);
    // The command word is checked before --help, so an unknown command is still refused.
    EXPECT_EQ(refusal({"erase", "--help"}), "unknown command erase");
}

// Each row pairs a command line with the exact words of its refusal. An option given to a command
// it does not belong to is refused with the commands it belongs to named. A value out of range is
// refused with the text quoted as given.
TEST(CliOptions, MalformedCommandLinesAreRefusedWithTheirReason) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "no command given"},
        {{"erase"}, "unknown command erase"},
        {{"read"}, "no address given"},
        {{"read", "B34", "--port"}, "--port needs a value"},
        {{"read", "B34", "--port", "100"}, "--port takes a number from 1 to 99, not \"100\""},
        {{"read", "B34", "--port", "3x"}, "--port takes a number from 1 to 99, not \"3x\""},
        {{"read", "B34", "--baud", "4800"}, "--baud takes 9600 or 19200"},
        {{"read", "B34", "--device", ""}, "--device needs a path, not an empty text"},
        {{"read", "B34", "--port", "1", "--device", "/dev/ttyUSB0"},
         "give --port or --device, not both"},
        {{"read", "B34", "--colour"}, "unknown option --colour"},
        {{"read", "B34", "--count", "2"}, "--count belongs to watch"},
        {{"read", "B34", "--interval", "2"}, "--interval belongs to watch and log"},
        {{"watch", "B34", "--interval", "0.5"},
         "--interval takes a number from 0 to 3600000, not \"0.5\""},
        {{"log", "--interval", "1"}, "log takes the cells to log"},
        {{"log", "cpm"}, "log takes --interval SECONDS"},
        {{"log", "cpm", "--interval", "0.05"},
         "--interval takes seconds from 0.1 to 86400 for log, not \"0.05\""},
        {{"log", "cpm", "--interval", "1s"},
         "--interval takes seconds from 0.1 to 86400 for log, not \"1s\""},
        {{"log", "cpm", "X12", "--interval", "1"},
         "not a cell to log: \"X12\" (give cpm, pmt-average, gain, threshold, good-rate, "
         "reject-rate or a board address such as W1234)"},
        {{"log", "cpm", "--interval", "1", "--duration", "0"},
         "--duration takes seconds above 0, not \"0\""},
        {{"log", "cpm", "--interval", "1", "--count", "3"}, "--count belongs to watch"},
        {{"read", "B34", "--csv", "out.csv"}, "--csv, --duration and --setup belong to log"},
        {{"write", "F18"}, "write takes an address and a value"},
        {{"upload", "both", "x.sdt"}, "upload takes prog or cal, not \"both\""},
        {{"download", "prog"}, "download takes prog or cal and a set-up file"},
        {{"compare", "timing", "x.sdt"}, "compare takes prog, cal or pls, not \"timing\""},
        {{"upload", "prog", "x.sdt", "--all"}, "--all, --write and --take belong to compare"},
        {{"export", "", "out.txt"}, "export needs a file, not an empty text"},
        {{"report", "a.sdt"}, "report takes a set-up file and --pdf with the PDF file to write"},
        {{"export", "a.sdt", "b.txt", "--landscape"}, "--pdf and --landscape belong to report"},
        {{"pls", "wipe"}, "pls takes show, offset, single, pulse or clear"},
        {{"pls", "show", "1"}, "pls show takes nothing more"},
        {{"pls", "single", "1", "2"}, "pls single takes CH ON OFF"},
        {{"pls", "clear", "one"}, "pls clear takes whole numbers, not \"one\""},
        {{"pls", "offset", "2000000000"}, "pls offset takes whole numbers, not \"2000000000\""},
        {{"ident", "now"}, "ident takes nothing more"},
        {{"shifts", "today"}, "shifts takes nothing more"},
        {{"program", "dump", "prog.hex"},
         "program takes a program file ending in .tvr, not \"prog.hex\""},
        {{"program", "erase", "prog.tvr"}, "program takes dump or upload and a program file"},
        {{"program", "upload", "prog.tvr", "--yes"}, "--yes belongs to program dump"},
        {{"undo"}, "undo takes prog, cal or pls"},
        {{"undo", "all"}, "undo takes prog, cal or pls, not \"all\""},
        {{"undo", "prog", "--no-verify"},
         "--no-verify belongs to upload, download and program upload"},
        {{"program", "dump", "p.tvr", "--no-verify"},
         "--no-verify belongs to upload, download and program upload"},
    };
    // Each failure is reported with the refused line rebuilt from its arguments.
    for (const auto& [args, reason] : cases) {
        std::string line;
        // The arguments are joined with a trailing space, which only serves to label the failure.
        for (const auto& arg : args) line += arg + " ";
        EXPECT_EQ(refusal(args), reason) << line;
    }
}

}  // namespace
}  // namespace varnox::cli
