#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <variant>
#include <vector>

#include "HexRecords.h"
#include "ProgramFileFault.h"
#include "core/FileFault.h"
#include "link/IdentityArea.h"

namespace varnox::core {

// Mark-hex writes a nibble n as the character of code 48 + n, so 10 to 15 are ":" to "?".
// Both replace the six characters throughout the text and leave the rest alone.
std::string MarkHex2HEX(std::string_view MarkHEX);
std::string HEX2MarkHEX(std::string_view HexCode);
// The value of mark-hex digits (a checksum or revision field of a revision file): the
// hexadecimal digits the converted text begins with; none read as 0.
int markHexValue(std::string_view MarkHEX);

// The four files of one target-board program, named by the program file's base name.
struct ProgramFileSet {
    std::filesystem::path program;        // .tvr: its first character is the board type code
    std::filesystem::path revision;       // .rev: program ident, checksum, revision
    std::filesystem::path hex;            // .hex: the program image in Intel HEX
    std::filesystem::path configuration;  // .lcf: three configuration codes
};

// The set of a program file named "*.tvr" in any case; nothing for any other name. The
// development system writes upper-case names, so a sibling that exists is found whatever the
// case of its name; one that does not is named with a lower-case extension.
std::optional<ProgramFileSet> programFileSet(const std::filesystem::path& TVR_FileName);

// The codes of the configuration file's positions 36, 39 and 40, and the values they put
// into the board's bytes 8190, 8189 and 8188.
struct ConfigurationCodes {
    int code8190 = 3;
    int value8189 = 0;
    int code8188 = 3;

    int byte8190() const;
    int byte8189() const { return value8189; }
    int byte8188() const;
};

// The program file set chosen last, and what was read from it.
struct ProgramSelection {
    bool selected = false;
    ProgramFileSet files;
    int boardType = 0;
    std::string boardName;
    std::string ident = "Unknown";
    std::string checksum = "Unknown";
    std::string revision = "Unknown";
    ConfigurationCodes configuration;
    bool valid = false;  // the set passed the checks a dump needs

    // The program file's name without folder and extension.
    std::string name() const;
};

// A selection, and what is wrong with its set in the order the user is told it.
struct ProgramSetCheck {
    ProgramSelection selection;
    std::vector<ProgramFileFault> faults;
};

// Selects and checks the set for a dump.
ProgramSetCheck checkProgramForDownload(const std::filesystem::path& TVR_FileName);
// Selects the set for an upload: only the board type is read. A program file that does not
// exist (or cannot be read) selects nothing.
ProgramSetCheck checkProgramForUpload(const std::filesystem::path& TVR_FileName);

// What the first line of a file of the set held. Only regular files are read: a FIFO or a
// device named by mistake could block the program or never end.
struct FirstLine {
    enum class Status { Line, Missing, Empty, Failed };
    Status status = Status::Missing;
    std::string text{};
    core::FileFault fault{};
    bool ended = false;  // a line end follows the line
};
FirstLine readFirstLine(const std::filesystem::path& file);

// The board type code the program file's first line begins with; nothing for a missing or
// empty file, or the fault of one that cannot be read or whose first line is empty.
std::variant<std::optional<int>, core::FileFault> readBoardType(
    const std::filesystem::path& program);

// Program ident, checksum and revision as a revision line holds them.
struct RevisionFields {
    std::string ident;
    int checksum = 0;
    int revision = 0;
};
// The fields of `line`; the fault of a line too short to hold checksum and revision.
std::variant<RevisionFields, core::FileFault> revisionFields(std::string_view line);

// The revision file as the dump's check and the target board window read it: nothing for a
// missing or empty file, else the fields of its first line, or of the part of it `fieldOf`
// picks (an empty part is nothing), or the fault of a file that cannot be read or of a line too
// short.
using LinePart = std::string (*)(const FirstLine& line);
std::variant<std::monostate, RevisionFields, core::FileFault> readRevisionFile(
    const std::filesystem::path& revision, LinePart fieldOf = nullptr);

// The records of the selection's HEX file, all checked against its board type's memory, or
// what is wrong with the file.
std::variant<std::vector<HexRecord>, ProgramFileFault> readProgramImage(
    const ProgramSelection& selection);

// The largest value of byte 8189 a configuration file holds: one digit, at position 39.
inline constexpr int largestConfigurationValue = 9;

// The lines an upload writes, CR LF included. The revision line holds the eight ident bytes,
// control bytes written as character 0, so that it reads back whole.
std::string revisionFileLine(const link::IdentityArea& area);
std::string configurationFileLine(int boardType, int byte8190, int byte8189, int byte8188);

}  // namespace varnox::core
