/*
 * Reads and builds the small text files that go with a user program. From a .tvr path it finds the
 * sibling files by name without regard to case and reads the board type from the first byte of the
 * program file. From the first lines of the sibling files it reads the ident, checksum and
 * revision, and, for the board types that take one, configuration digits. Each read fault is told
 * in a box under a title chosen by the caller. selectProgramForDownload runs these checks and sets
 * valid, while revisionFileLine and configurationFileLine compose the lines the readers parse
 * back. Numbers in revision lines are written in mark-hex, where ':' to '?' stand for A to F.
 */
#include "ProgramFiles.h"

#include <cctype>

#include "BoardType.h"
#include "ErrorText.h"
#include "FileAccess.h"
#include "FileFault.h"
#include "HexRecords.h"
#include "ProgramFolder.h"
#include "Text.h"

namespace varnox::link {
namespace {

// Only the first line of these files is used; it is short.
constexpr std::size_t firstLineLimit = 64 * 1024;
// The two tables are matched by position: replacedEach swaps the n-th character of one for the
// n-th of the other, so both must keep six characters in the same order. For example, "3<" becomes
// "3C" and "3C" becomes "3<".
constexpr std::string_view markHexDigits = ":;<=>?";
constexpr std::string_view hexLetters = "ABCDEF";
// The error the original environment raised for taking a character of an empty text.
constexpr int invalidArgumentError = 5;
const std::string invalidArgumentText = "Invalid procedure call or argument";
const std::string downloadTitle = "Program Download";
const std::string halted = "\r\n\r\nProgram Downloaded Halted!";

// Missing is the default status, so a bare `return {}` means the file is absent; fault is filled
// only for Failed.
struct FirstLine {
    enum class Status { Line, Missing, Empty, Failed };
    Status status = Status::Missing;
    std::string text{};
    FileFault fault{};
};

// A missing file, a failed read, an empty file and a first line are told apart so that each caller
// can choose which of them gets a box.
FirstLine readFirstLine(const std::filesystem::path& file) {
    const FileContent content = readRegularFile(file, firstLineLimit);
    if (content.status == FileContent::Status::Missing) return {};
    if (!content.read()) return {FirstLine::Status::Failed, {}, fileFaultFor(content)};
    if (content.bytes.empty()) return {FirstLine::Status::Empty};
    // When there is no '\n', find gives npos and the whole content is the line. A file starting
    // with "\r\n" gives Line with empty text, not Empty, and readBoardType treats that case
    // differently.
    std::string line = content.bytes.substr(0, content.bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return {FirstLine::Status::Line, std::move(line)};
}

void showError(Prompter& prompter, int number, const std::string& description,
               const std::string& title, Icon icon) {
    prompter.ask({errorNumberText(number, description), title, icon, Buttons::Ok});
}

// The text with each character of `from` replaced by the one at its place in `to`.
std::string replacedEach(std::string_view text, std::string_view from, std::string_view to) {
    // Characters found in neither table pass through unchanged, so digits and other text survive
    // the swap.
    std::string result(text);
    for (char& c : result) {
        const std::size_t at = from.find(c);
        if (at != std::string_view::npos) c = to[at];
    }
    return result;
}

// The first line of a file of the set; nothing when it is missing or empty, or could not be
// read (told under `title`).
std::optional<std::string> readSetLine(const std::filesystem::path& file, Prompter& prompter,
                                       const std::string& title) {
    const FirstLine line = readFirstLine(file);
    // Only a failed read is told; a missing or empty file returns nothing silently and the caller
    // issues its own warning.
    if (line.status == FirstLine::Status::Failed) {
        showError(prompter, line.fault.number, line.fault.description, title, Icon::Critical);
    }
    if (line.status != FirstLine::Status::Line) return std::nullopt;
    return line.text;
}

// The value of the hexadecimal digits the text begins with; none read as 0.
int leadingHexValue(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool digit = upper >= '0' && upper <= '9';
        // Lowercase letters count because of the toupper above. Reading stops at the first
        // character that is not a hex digit, so "3Gx" gives 3 and "" gives 0.
        if (!digit && (upper < 'A' || upper > 'F')) break;
        value = value * 16 + (digit ? upper - '0' : upper - 'A' + 10);
    }
    return value;
}

std::string markHexField(std::string_view field) {
    return std::to_string(markHexValue(field));
}

// Ident, checksum and revision from the revision file; false when no line was read.
bool readRevisionFile(ProgramSelection& selection, Prompter& prompter) {
    // These values are preset so that every early return leaves "Unknown" rather than stale values
    // from an earlier selection.
    selection.ident = selection.checksum = selection.revision = "Unknown";
    const std::string title = "RSComm-Set Program Ident";
    const auto line = readSetLine(selection.files.revision, prompter, title);
    if (!line) return false;
    const std::string& text = *line;
    if (text.size() < 4) {
        showError(prompter, invalidArgumentError, invalidArgumentText, title, Icon::Critical);
        return false;
    }
    // The last four characters are two mark-hex pairs. For example, "MYPROG0:3>" gives ident
    // "MYPROG", checksum "0:" → "0A" → "10", and revision "3>" → "3E" → "62".
    selection.ident = text.substr(0, text.size() - 4);
    selection.checksum = markHexField(text.substr(text.size() - 4, 2));
    selection.revision = markHexField(text.substr(text.size() - 2, 2));
    return true;
}

// A digit at the position (counted from 1), else 0.
int digitAt(const std::string& line, std::size_t position) {
    // Positions count from 1, so a position past the end, or a character that is not a digit,
    // reads as 0.
    if (line.size() < position) return 0;
    const char c = line[position - 1];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

bool readConfigurationFile(ProgramSelection& selection, Prompter& prompter) {
    selection.configuration = {};
    const auto line =
        readSetLine(selection.files.configuration, prompter, "RSComm-Set Program Config");
    if (!line) return false;
    // When the board index written by configurationFileLine is one character, positions 36, 39 and
    // 40 hold its code8190, byte8189 and code8188 digits.
    selection.configuration = {digitAt(*line, 36), digitAt(*line, 39), digitAt(*line, 40)};
    return true;
}

void warnNotValid(Prompter& prompter, const std::filesystem::path& file, const char* what) {
    prompter.ask({file.string() + " " + what + " File is Not Valid" + halted, downloadTitle,
                  Icon::Warning, Buttons::Ok});
}

// A user program: its revision file and, for the boards that take one, its configuration.
bool checkProgramBoardFiles(ProgramSelection& selection, Prompter& prompter) {
    // Both files are checked even when the revision file fails, so the user can see two warnings
    // in a row.
    const bool revisionValid = readRevisionFile(selection, prompter);
    if (!revisionValid) warnNotValid(prompter, selection.files.revision, "Revision");
    bool configurationValid = true;
    if (hasConfigurationFile(selection.boardType)) {
        configurationValid = readConfigurationFile(selection, prompter);
        if (!configurationValid) {
            warnNotValid(prompter, selection.files.configuration, "Configuration");
        }
    }
    return revisionValid && configurationValid;
}

// The selection of an existing program file whose board type could be read.
std::optional<ProgramSelection> selectExisting(const std::filesystem::path& TVR_FileName,
                                               Prompter& prompter, const std::string& errorTitle) {
    const auto files = programFileSet(TVR_FileName);
    std::error_code error;
    // The error_code overload keeps a failing existence check from throwing; the failure is
    // treated as no file.
    if (!files || !std::filesystem::exists(files->program, error)) return std::nullopt;
    const auto boardType = readBoardType(files->program, prompter, errorTitle);
    if (!boardType) return std::nullopt;
    ProgramSelection selection;
    selection.selected = true;
    selection.files = *files;
    selection.boardType = *boardType;
    selection.boardName = TargetboardName(*boardType);
    return selection;
}

}  // namespace

int markHexValue(std::string_view MarkHEX) {
    return leadingHexValue(MarkHex2HEX(MarkHEX));
}

std::string MarkHex2HEX(std::string_view MarkHEX) {
    return replacedEach(MarkHEX, markHexDigits, hexLetters);
}

std::string HEX2MarkHEX(std::string_view HexCode) {
    return replacedEach(HexCode, hexLetters, markHexDigits);
}

std::optional<ProgramFileSet> programFileSet(const std::filesystem::path& TVR_FileName) {
    const std::string name = TVR_FileName.filename().string();
    // The length test requires at least one character before ".tvr", so a file named just ".tvr"
    // is refused.
    if (name.size() <= 4 || !equalNoCase(name.substr(name.size() - 4), ".tvr")) {
        return std::nullopt;
    }
    const std::filesystem::path folder = TVR_FileName.parent_path();
    // Only "tvr" is cut, so the dot is kept: "Press.TVR" gives base "Press." and siblings such as
    // "Press.rev", each matched without regard to case.
    const std::string base = name.substr(0, name.size() - 3);
    const auto sibling = [&](const char* extension) {
        // A bare file name has no folder to search, so its siblings stay relative names and no
        // case matching is done.
        return folder.empty() ? std::filesystem::path(base + extension)
                              : childNoCase(folder, base + extension);
    };
    return ProgramFileSet{TVR_FileName, sibling("rev"), sibling("hex"), sibling("lcf")};
}

int ConfigurationCodes::byte8190() const {
    // Codes 1 and 2 map to 3 and 5; any other code, including the 0 that digitAt gives for a
    // missing digit, maps to 12. configurationFileLine applies the reverse mapping.
    return code8190 == 1 ? 3 : code8190 == 2 ? 5 : 12;
}

int ConfigurationCodes::byte8188() const {
    return code8188 == 1 ? 5 : code8188 == 2 ? 10 : 20;
}

std::string ProgramSelection::name() const {
    return files.program.stem().string();
}

std::optional<int> readBoardType(const std::filesystem::path& program, Prompter& prompter,
                                 const std::string& errorTitle) {
    const FirstLine line = readFirstLine(program);
    if (line.status == FirstLine::Status::Failed) {
        showError(prompter, line.fault.number, line.fault.description, errorTitle,
                  Icon::Information);
    }
    if (line.status != FirstLine::Status::Line) return std::nullopt;
    // This is a first line with no characters, for example a file starting with a line break,
    // which has no byte to take a board type from.
    if (line.text.empty()) {
        showError(prompter, invalidArgumentError, invalidArgumentText, errorTitle,
                  Icon::Information);
        return std::nullopt;
    }
    // The board type is the first byte as unsigned, in the range 0 to 255.
    return static_cast<unsigned char>(line.text.front());
}

ProgramSelection selectProgramForDownload(const std::filesystem::path& TVR_FileName,
                                          Prompter& prompter) {
    if (!programFileSet(TVR_FileName)) {
        // Any other file would have its name cut to make the set's names.
        prompter.ask({TVR_FileName.string() + " is not a Program File (.tvr)." + halted,
                      downloadTitle, Icon::Warning, Buttons::Ok});
        return {};
    }
    auto selection = selectExisting(TVR_FileName, prompter, "RSComm-Download File");
    if (!selection) return {};
    // Only program boards have valid set. For the other classes a box is told, and the selection
    // returns as selectExisting built it.
    switch (programClass(selection->boardType)) {
        case ProgramClass::ProgramBoard:
        case ProgramClass::ProgramBoardWithConfig:
            selection->valid = checkProgramBoardFiles(*selection, prompter);
            break;
        case ProgramClass::LimitSwitchBoard:
            prompter.ask({selection->name() +
                              " file is a PLS target board program.\r\n"
                              "Open PLS program to download to target board.\r\n\r\n"
                              "Program Downloaded Halted.",
                          "PLS Program Download", Icon::Information, Buttons::Ok});
            break;
        case ProgramClass::Incompatible:
            prompter.ask({selection->name() + " file is incompatible with target board." + halted,
                          downloadTitle, Icon::Critical, Buttons::Ok});
            break;
    }
    return *selection;
}

ProgramSelection selectProgramForUpload(const std::filesystem::path& TVR_FileName,
                                        Prompter& prompter) {
    return selectExisting(TVR_FileName, prompter, "RSComm UploadFile").value_or(ProgramSelection{});
}

std::string revisionFileLine(const IdentityArea& area) {
    std::string line;
    for (int i = 0; i < IdentityArea::identLength; ++i) {
        // A control byte (a line feed of a board never stamped) would break the line; it is
        // written as the padding the name is read without.
        const std::uint8_t byte = area.bytes[i].value_or(0);
        // A byte with no value reads as 0, and any byte below firstPrintableByte is also written
        // as 0.
        line += static_cast<char>(byte < firstPrintableByte ? 0 : byte);
    }
    // The two bytes after the ident are written as hexByte text with A to F turned into mark-hex,
    // matching the last four characters that readRevisionFile reads.
    line += HEX2MarkHEX(hexByte(area.bytes[IdentityArea::identLength].value_or(0)));
    line += HEX2MarkHEX(hexByte(area.bytes[IdentityArea::identLength + 1].value_or(0)));
    return line + "\r\n";
}

std::string configurationFileLine(int boardType, int byte8190, int byte8189, int byte8188) {
    // Byte values other than 3 or 5, and other than 5 or 10 for the second, are written as code 3.
    // Reading back then gives 12 or 20, so such a value changes on the round trip.
    const int code8190 = byte8190 == 3 ? 1 : byte8190 == 5 ? 2 : 3;
    const int code8188 = byte8188 == 5 ? 1 : byte8188 == 10 ? 2 : 3;
    return LCFBoardIndex(boardType) + std::string(34, '0') + std::to_string(code8190) + "00" +
           std::to_string(byte8189) + std::to_string(code8188) + "000%\r\n";
}

}  // namespace varnox::link
