#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace varnox::cli {

enum class Command {
    Read,
    Write,
    Watch,
    Upload,
    Download,
    Compare,
    Export,
    Report,
    PlsShow,
    PlsOffset,
    PlsSingle,
    PlsPulse,
    PlsClear,
    Ident,
    ProgramDump,
    ProgramUpload,
    Ports,
    Journal,
    Undo,
    Shifts,
    Log
};

// The parameter group of a transfer, named after the R6830 port the cable must be on; a
// comparison and an undo can also take the limit switch alone.
enum class Group { Prog, Cal, LimitSwitch };

struct CliOptions {
    std::optional<int> port;
    std::optional<std::filesystem::path> device;
    std::optional<int> baud;
    std::optional<std::filesystem::path> folder;
    bool trace = false;         // --trace: the wire on standard error...
    bool traceDecoded = false;  // ...decoded into transactions (--trace decoded)
    Command command = Command::Read;
    std::vector<std::string> addresses;
    std::string value;                // write
    std::optional<long long> count;   // watch: passes; none runs until interrupted
    int intervalMs = 500;             // watch: pause between passes; log: time between samples
    Group group = Group::Prog;        // upload, download, compare
    bool all = false;                 // compare: the equal rows too
    std::vector<std::string> writes;  // compare --write: rows whose file value goes to the board
    std::vector<std::string> takes;   // compare --take: rows whose board value goes to the file
    std::filesystem::path file;  // upload, download, export, report: the set-up file; program: .tvr
    std::filesystem::path output;      // export: the text file written
    std::filesystem::path pdf;         // report: the PDF file written
    bool landscape = false;            // report: pages turned sideways
    std::vector<int> numbers;          // pls offset, single, pulse, clear: their numbers in order
    bool yes = false;                  // program dump: confirmed on the command line
    bool verify = true;                // upload, download, program upload: --no-verify clears
    std::optional<int> mapPort;        // ports --map: the port number mapped...
    std::filesystem::path mapDevice;   // ...and the device it is mapped to
    std::optional<std::string> since;  // journal: only the entries from this time on
    std::vector<std::string> cells;    // log: trend names or board addresses
    std::optional<std::filesystem::path> csv;    // log --csv: the file written, else stdout
    std::optional<double> durationSeconds;       // log --duration: how long it logs
    std::optional<std::filesystem::path> setup;  // log --setup: the set-up file named in the header
    bool help = false;                           // --help: the usage, and nothing else done
    bool version = false;                        // --version: the version, and nothing else done
};

struct UsageError {
    std::string message;
};

std::variant<CliOptions, UsageError> parseCliOptions(const std::vector<std::string>& args);

extern const char* const usageText;

}  // namespace varnox::cli
