/*
 * Reads and writes the four files of a target-board program set: the .tvr program file, the .rev
 * revision line, the .lcf configuration line and the .hex image. checkProgramForDownload and
 * checkProgramForUpload both find the set through programFileSet and selectExisting and build a
 * ProgramSelection from it. The download check then also reads the revision and, for boards that
 * take one, the configuration file, and collects each problem as a ProgramFileFault in the order
 * found. The board type, revision and configuration readers all go through readFirstLine, while
 * readProgramImage parses the whole HEX file for a dump. revisionFileLine and
 * configurationFileLine build the lines an upload writes, in the layouts those readers take back.
 */
#include "ProgramFiles.h"

#include <cctype>

#include "core/FileAccess.h"
#include "link/BoardType.h"
#include "link/ProgramFolder.h"
#include "link/Text.h"

namespace varnox::core {
namespace {

using Kind = ProgramFileFault::Kind;
using Step = ProgramFileFault::Step;

// Only the first line of these files is used; it is short.
constexpr std::size_t firstLineLimit = 64 * 1024;
// Paired by position with hexLetters, so ':' stands for 'A' and '?' for 'F'.
constexpr std::string_view markHexDigits = ":;<=>?";
constexpr std::string_view hexLetters = "ABCDEF";
// The error the original environment raised for taking a character of an empty text.
const core::FileFault invalidArgument{5, "Invalid procedure call or argument"};

// The text with each character of `from` replaced by the one at its place in `to`.
std::string replacedEach(std::string_view text, std::string_view from, std::string_view to) {
    std::string result(text);
    for (char& c : result) {
        // Each character is looked up once in the original text, so replacements never cascade:
        // HEX2MarkHEX("3A") gives "3:", and characters outside `from` stay as they are.
        const std::size_t at = from.find(c);
        if (at != std::string_view::npos) c = to[at];
    }
    return result;
}

// The value of the hexadecimal digits the text begins with; none read as 0.
int leadingHexValue(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        // toupper needs a value an unsigned char can hold, hence the cast; lower-case letters
        // count as digits too.
        const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool digit = upper >= '0' && upper <= '9';
        // Reading stops at the first non-hex character: "1F" gives 1*16+15 = 31, "1G" gives 1 and
        // "G1" gives 0.
        if (!digit && (upper < 'A' || upper > 'F')) break;
        value = value * 16 + (digit ? upper - '0' : upper - 'A' + 10);
    }
    return value;
}

// Ident, checksum and revision from the revision file; false when no line was read.
bool readRevisionInto(ProgramSelection& selection, std::vector<ProgramFileFault>& faults) {
    // Preset so that a failed read shows "Unknown" rather than the fields of the set selected
    // before.
    selection.ident = selection.checksum = selection.revision = "Unknown";
    const auto read = readRevisionFile(selection.files.revision);
    // An unreadable file is told here and then again as RevisionNotValid by the caller, since no
    // fields follow; a missing or empty file only gets the second fault.
    if (const auto* fault = std::get_if<core::FileFault>(&read)) {
        faults.push_back(
            {Kind::RevisionUnreadable, Step::DownloadFile, selection.files.revision, *fault});
    }
    const auto* fields = std::get_if<RevisionFields>(&read);
    if (fields == nullptr) return false;
    selection.ident = fields->ident;
    // Kept as decimal text of the mark-hex value: a checksum field "1:" is 0x1A and is stored as
    // "26".
    selection.checksum = std::to_string(fields->checksum);
    selection.revision = std::to_string(fields->revision);
    return true;
}

// A digit at the position (counted from 1), else 0.
int digitAt(const std::string& line, std::size_t position) {
    // A line too short for the position, or a non-digit there, gives 0.
    if (line.size() < position) return 0;
    const char c = line[position - 1];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

bool readConfigurationInto(ProgramSelection& selection, std::vector<ProgramFileFault>& faults) {
    // Resets to the member defaults, codes 3 and value 0, so a failed read leaves no codes from an
    // earlier set.
    selection.configuration = {};
    const FirstLine line = readFirstLine(selection.files.configuration);
    if (line.status == FirstLine::Status::Failed) {
        faults.push_back({Kind::ConfigurationUnreadable, Step::DownloadFile,
                          selection.files.configuration, line.fault});
    }
    // Missing, Empty and Failed all return false, so the caller adds ConfigurationNotValid on top
    // of any ConfigurationUnreadable.
    if (line.status != FirstLine::Status::Line) return false;
    selection.configuration = {digitAt(line.text, 36), digitAt(line.text, 39),
                               digitAt(line.text, 40)};
    return true;
}

// A user program: its revision file and, for the boards that take one, its configuration.
bool checkProgramBoardFiles(ProgramSelection& selection, std::vector<ProgramFileFault>& faults) {
    // The configuration is checked even when the revision fails, so the user hears every fault of
    // the set at once.
    const bool revisionValid = readRevisionInto(selection, faults);
    if (!revisionValid) {
        faults.push_back({Kind::RevisionNotValid, Step::DownloadFile, selection.files.revision});
    }
    bool configurationValid = true;
    if (link::hasConfigurationFile(selection.boardType)) {
        configurationValid = readConfigurationInto(selection, faults);
        if (!configurationValid) {
            faults.push_back(
                {Kind::ConfigurationNotValid, Step::DownloadFile, selection.files.configuration});
        }
    }
    return revisionValid && configurationValid;
}

// The selection of an existing program file whose board type could be read.
std::optional<ProgramSelection> selectExisting(const std::filesystem::path& TVR_FileName, Step step,
                                               std::vector<ProgramFileFault>& faults) {
    const auto files = programFileSet(TVR_FileName);
    std::error_code error;
    // The error_code overload makes a filesystem error count as a missing file instead of
    // throwing; a missing file selects nothing and adds no fault.
    if (!files || !std::filesystem::exists(files->program, error)) return std::nullopt;
    const auto read = readBoardType(files->program);
    // Only an unreadable program file, or one whose first line is empty, is told here; a missing
    // or empty one just selects nothing.
    if (const auto* fault = std::get_if<core::FileFault>(&read)) {
        faults.push_back({Kind::ProgramUnreadable, step, files->program, *fault});
        return std::nullopt;
    }
    const auto boardType = std::get<std::optional<int>>(read);
    if (!boardType) return std::nullopt;
    ProgramSelection selection;
    selection.selected = true;
    selection.files = *files;
    selection.boardType = *boardType;
    selection.boardName = link::TargetboardName(*boardType);
    return selection;
}

ProgramFileFault hexFault(const ProgramSelection& selection, Kind kind) {
    return {kind, Step::DumpProgram, selection.files.hex};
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
    // The size check rejects a bare ".tvr" with no base name; the extension matches in any case.
    if (name.size() <= 4 || !link::equalNoCase(name.substr(name.size() - 4), ".tvr")) {
        return std::nullopt;
    }
    const std::filesystem::path folder = TVR_FileName.parent_path();
    // The base keeps its dot: "PUMP.TVR" gives "PUMP.", so the siblings are named "PUMP.rev",
    // "PUMP.hex" and "PUMP.lcf".
    const std::string base = name.substr(0, name.size() - 3);
    const auto sibling = [&](const char* extension) {
        // With no folder the sibling is a plain relative name beside the given one.
        return folder.empty() ? std::filesystem::path(base + extension)
                              : link::childNoCase(folder, base + extension);
    };
    return ProgramFileSet{TVR_FileName, sibling("rev"), sibling("hex"), sibling("lcf")};
}

int ConfigurationCodes::byte8190() const {
    // 1 gives 3, 2 gives 5, any other code 12; configurationFileLine maps 3, 5 and anything else
    // back to 1, 2 and 3.
    return code8190 == 1 ? 3 : code8190 == 2 ? 5 : 12;
}

int ConfigurationCodes::byte8188() const {
    // 1 gives 5, 2 gives 10, any other code 20; configurationFileLine maps 5, 10 and anything else
    // back to 1, 2 and 3.
    return code8188 == 1 ? 5 : code8188 == 2 ? 10 : 20;
}

std::string ProgramSelection::name() const {
    return files.program.stem().string();
}

FirstLine readFirstLine(const std::filesystem::path& file) {
    const core::FileContent content = core::readRegularFile(file, firstLineLimit);
    if (content.status == core::FileContent::Status::Missing) return {};
    if (!content.read()) return {FirstLine::Status::Failed, {}, core::fileFaultFor(content)};
    if (content.bytes.empty()) return {FirstLine::Status::Empty};
    // With no line feed the whole content is the line and `ended` stays false.
    const std::size_t end = content.bytes.find('\n');
    std::string line = content.bytes.substr(0, end);
    // Drops the carriage return of a CR LF ending so both line ends give the same text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return {FirstLine::Status::Line, std::move(line), {}, end != std::string::npos};
}

std::variant<std::optional<int>, core::FileFault> readBoardType(
    const std::filesystem::path& program) {
    const FirstLine line = readFirstLine(program);
    if (line.status == FirstLine::Status::Failed) return line.fault;
    if (line.status != FirstLine::Status::Line) return std::nullopt;
    // An empty first line is a fault, not "no board type", so the user is told of it.
    if (line.text.empty()) return invalidArgument;
    // Read as unsigned so a byte above 127 gives 128 to 255, never a negative type.
    return static_cast<unsigned char>(line.text.front());
}

std::variant<RevisionFields, core::FileFault> revisionFields(std::string_view line) {
    // Exactly four characters give an empty ident.
    if (line.size() < 4) return invalidArgument;
    // The last four characters are checksum then revision, two mark-hex digits each: "ABC1:05"
    // gives ident "ABC", checksum 26 and revision 5.
    return RevisionFields{std::string(line.substr(0, line.size() - 4)),
                          markHexValue(line.substr(line.size() - 4, 2)),
                          markHexValue(line.substr(line.size() - 2, 2))};
}

std::variant<std::monostate, RevisionFields, core::FileFault> readRevisionFile(
    const std::filesystem::path& revision, LinePart fieldOf) {
    const FirstLine line = readFirstLine(revision);
    if (line.status == FirstLine::Status::Failed) return line.fault;
    if (line.status != FirstLine::Status::Line) return std::monostate{};
    const std::string text = fieldOf != nullptr ? fieldOf(line) : line.text;
    // Only a picked part counts as nothing when empty; an empty whole line goes on to
    // revisionFields and gives its fault.
    if (fieldOf != nullptr && text.empty()) return std::monostate{};
    auto fields = revisionFields(text);
    if (auto* fault = std::get_if<core::FileFault>(&fields)) return *fault;
    return std::get<RevisionFields>(std::move(fields));
}

ProgramSetCheck checkProgramForDownload(const std::filesystem::path& TVR_FileName) {
    ProgramSetCheck check;
    // Only the download check reports a name that is not "*.tvr"; the upload check selects nothing
    // silently.
    if (!programFileSet(TVR_FileName)) {
        check.faults.push_back({Kind::NotAProgramFile, Step::DownloadFile, TVR_FileName});
        return check;
    }
    auto selection = selectExisting(TVR_FileName, Step::DownloadFile, check.faults);
    if (!selection) return check;
    // Only program boards get `valid` worked out; the other classes keep it false, yet their
    // selection is still stored below, so the board's name shows while a dump stays refused.
    switch (link::programClass(selection->boardType)) {
        case link::ProgramClass::ProgramBoard:
        case link::ProgramClass::ProgramBoardWithConfig:
            selection->valid = checkProgramBoardFiles(*selection, check.faults);
            break;
        case link::ProgramClass::LimitSwitchBoard:
            check.faults.push_back(
                {Kind::LimitSwitchProgram, Step::DownloadFile, selection->files.program});
            break;
        case link::ProgramClass::Incompatible:
            check.faults.push_back(
                {Kind::IncompatibleBoard, Step::DownloadFile, selection->files.program});
            break;
    }
    check.selection = std::move(*selection);
    return check;
}

ProgramSetCheck checkProgramForUpload(const std::filesystem::path& TVR_FileName) {
    ProgramSetCheck check;
    check.selection =
        selectExisting(TVR_FileName, Step::UploadFile, check.faults).value_or(ProgramSelection{});
    return check;
}

std::variant<std::vector<HexRecord>, ProgramFileFault> readProgramImage(
    const ProgramSelection& selection) {
    const core::FileContent file = core::readRegularFile(selection.files.hex, largestHexFile);
    if (file.status == core::FileContent::Status::Missing)
        return hexFault(selection, Kind::HexMissing);
    if (!file.read()) {
        ProgramFileFault fault = hexFault(selection, Kind::HexUnreadable);
        fault.error = core::fileFaultFor(file);
        return fault;
    }
    if (file.bytes.empty()) return hexFault(selection, Kind::HexEmpty);
    // A file cut at largestHexFile is treated as damaged rather than parsed in part.
    if (file.truncated) return hexFault(selection, Kind::HexDamaged);
    auto parsed = parseHexImage(file.bytes, link::programMemoryRange(selection.boardType));
    if (auto* records = std::get_if<std::vector<HexRecord>>(&parsed)) return std::move(*records);
    const HexFault& fault = std::get<HexFault>(parsed);
    // Any parse fault other than damage is a record outside the board's program memory, told with
    // the parse fault and the board type.
    if (fault.kind == HexFault::Kind::Damaged) return hexFault(selection, Kind::HexDamaged);
    ProgramFileFault misplaced = hexFault(selection, Kind::HexRecordMisplaced);
    misplaced.hex = fault;
    misplaced.boardType = selection.boardType;
    return misplaced;
}

std::string revisionFileLine(const link::IdentityArea& area) {
    std::string line;
    for (int i = 0; i < link::IdentityArea::identLength; ++i) {
        // A control byte (a line feed of a board never stamped) would break the line; it is
        // written as the padding the name is read without.
        const std::uint8_t byte = area.bytes[i].value_or(0);
        line += static_cast<char>(byte < link::firstPrintableByte ? 0 : byte);
    }
    // The two bytes after the ident go out in mark-hex, checksum then revision, the order
    // revisionFields reads them back in.
    line += HEX2MarkHEX(hexByte(area.bytes[link::IdentityArea::identLength].value_or(0)));
    line += HEX2MarkHEX(hexByte(area.bytes[link::IdentityArea::identLength + 1].value_or(0)));
    return line + "\r\n";
}

std::string configurationFileLine(int boardType, int byte8190, int byte8189, int byte8188) {
    const int code8190 = byte8190 == 3 ? 1 : byte8190 == 5 ? 2 : 3;
    const int code8188 = byte8188 == 5 ? 1 : byte8188 == 10 ? 2 : 3;
    return link::LCFBoardIndex(boardType) + std::string(34, '0') + std::to_string(code8190) + "00" +
           std::to_string(byte8189) + std::to_string(code8188) + "000%\r\n";
}

}  // namespace varnox::core
