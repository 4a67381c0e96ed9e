// The program file set: its names, the mark-hex fields, the checks before a dump and the
// lines an upload writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../support/ScriptedPrompter.h"
#include "../support/TempFolder.h"
#include "core/ProgramFiles.h"
#include "core/ProgramTransfer.h"

namespace varnox::testing {
namespace {

using link::Icon;
using link::Message;

// Each of the six characters after '9' in ASCII, ':' ';' '<' '=' '>' '?', maps to 'A' to 'F' and
// back again. Any other character passes through unchanged, so a mixed string such as "XY:?" keeps
// its letters and converts only the marks.
TEST(MarkHex, ReplacesTheSixCharactersBothWaysAndNothingElse) {
    EXPECT_EQ(core::MarkHex2HEX("0123456789:;<=>?"), "0123456789ABCDEF");
    EXPECT_EQ(core::HEX2MarkHEX("0123456789ABCDEF"), "0123456789:;<=>?");
    EXPECT_EQ(core::MarkHex2HEX("XY:?"), "XYAF");
    // Only the upper-case 'F' becomes '?'; 'a' and 'b' stay as they are, and so does 'X'.
    EXPECT_EQ(core::HEX2MarkHEX("abXF"), "abX?");  // lower case is not hexadecimal here
}

// The revision and HEX siblings are matched by stem and extension whatever their case, and the set
// keeps each file's spelling as found. The configuration file is absent here, so its path is built
// from the stem "PROG" with a lower-case "lcf".
TEST(ProgramFileSet, SiblingsAreFoundWhateverTheirCaseAndNamedLowerCaseWhenMissing) {
    TempFolder folder;
    folder.write("PROG.TVR", "D\r\n");
    folder.write("PROG.REV", "x");
    folder.write("prog.Hex", "x");
    const auto set = core::programFileSet(folder.path() / "PROG.TVR");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->program, folder.path() / "PROG.TVR");
    EXPECT_EQ(set->revision, folder.path() / "PROG.REV");
    EXPECT_EQ(set->hex, folder.path() / "prog.Hex");
    EXPECT_EQ(set->configuration, folder.path() / "PROG.lcf");

    // None of these names has a .tvr extension as std::filesystem splits it. A leading-dot name
    // such as ".tvr" counts as a stem with no extension, so no set is built from any of them.
    for (const char* name : {"PROG.REV", "PROG.TVR.bak", "tvr", ".tvr", "PROGtvr"}) {
        EXPECT_FALSE(core::programFileSet(folder.path() / name)) << name;
    }
}

// ---- the checks of DownloadFile ----------------------------------------------------------

const std::string configLine = std::string(35, '0') + "1" + "00" + "7" + "2" + "000%";

// One download-check scenario. A nullopt revision or configuration means that file is not written
// at all. The boxes are compared by title and icon only, in the order the prompter received them.
struct SelectionCase {
    const char* what;
    std::string program;  // the program file's content
    std::optional<std::string> revision;
    std::optional<std::string> configuration;
    std::vector<std::pair<std::string, Icon>> boxes;  // title and icon, in order
    bool valid;
};

const std::string download = "Program Download";

// The first character of the program file picks the board type. 'D' needs only a revision file,
// while '8' and ':' also need a configuration file. '7' is refused with the PLS box, and '1' and
// '9' with a critical box. A revision line shorter than four characters shows two boxes, the ident
// box and then the warning. An empty program file is invalid with no box at all.
std::vector<SelectionCase> selectionCases() {
    return {
        {"user program", "D\r\nrest", "ABCDEFGH0102\r\n", std::nullopt, {}, true},
        {"configuration board", "8", "ID0102", configLine, {}, true},
        {"limit-switch board",
         "7",
         "ID0102",
         std::nullopt,
         {{"PLS Program Download", Icon::Information}},
         false},
        {"board 1", "1", "ID0102", std::nullopt, {{download, Icon::Critical}}, false},
        {"board 9", "9", "ID0102", std::nullopt, {{download, Icon::Critical}}, false},
        {"missing revision file",
         "8",
         std::nullopt,
         configLine,
         {{download, Icon::Warning}},
         false},
        {"missing configuration file",
         ":",
         "ID0102",
         std::nullopt,
         {{download, Icon::Warning}},
         false},
        {"empty revision file", "D", "", std::nullopt, {{download, Icon::Warning}}, false},
        {"short revision line",
         "D",
         "AB",
         std::nullopt,
         {{"RSComm-Set Program Ident", Icon::Critical}, {download, Icon::Warning}},
         false},
        {"empty first line",
         "\r\nD",
         "ID0102",
         std::nullopt,
         {{"RSComm-Download File", Icon::Information}},
         false},
        {"empty program file", "", "ID0102", std::nullopt, {}, false},
    };
}

// Each case gets a fresh folder and prompter, so boxes from one case cannot leak into the next.
// The files are written with upper-case extensions, which relies on the case-blind sibling lookup.
TEST(DownloadFile, ChecksTheSetByItsBoardTypeWithTheBoxesOfEachFault) {
    for (const SelectionCase& c : selectionCases()) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto program = folder.write("P1.TVR", c.program);
        if (c.revision) folder.write("P1.REV", *c.revision);
        if (c.configuration) folder.write("P1.LCF", *c.configuration);
        ScriptedPrompter prompter;
        const core::ProgramSelection selection = core::selectProgramForDownload(program, prompter);
        EXPECT_EQ(selection.valid, c.valid);
        std::vector<std::pair<std::string, Icon>> boxes;
        for (const Message& m : prompter.messages()) boxes.emplace_back(m.title, m.icon);
        EXPECT_EQ(boxes, c.boxes);
    }
}

// A single prompter collects all four boxes in call order. Board faults name the file by its stem,
// such as "PLS1" or "ODD". A missing revision file is named by the full lower-case ".rev" path the
// set built for it. A file that is not .tvr is named by its full path.
TEST(DownloadFile, BoxTextsNameTheFileConcerned) {
    TempFolder folder;
    const auto pls = folder.write("PLS1.TVR", "7");
    const auto odd = folder.write("ODD.TVR", "1");
    const auto noRevision = folder.write("NOREV.TVR", "D");
    const auto notTvr = folder.write("prog.hex", "D");
    ScriptedPrompter prompter;
    for (const auto& file : {pls, odd, noRevision, notTvr}) {
        core::selectProgramForDownload(file, prompter);
    }
    const auto texts = prompter.messages();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text,
              "PLS1 file is a PLS target board program.\r\nOpen PLS program to download to target "
              "board.\r\n\r\nProgram Downloaded Halted.");
    EXPECT_EQ(texts[1].text,
              "ODD file is incompatible with target board.\r\n\r\nProgram Downloaded Halted!");
    EXPECT_EQ(texts[2].text, (folder.path() / "NOREV.rev").string() +
                                 " Revision File is Not Valid\r\n\r\nProgram Downloaded Halted!");
    EXPECT_EQ(texts[3].text,
              notTvr.string() + " is not a Program File (.tvr).\r\n\r\nProgram Downloaded Halted!");
}

// A folder, a FIFO or a device where a file of the set should be is numbered as any file
// that cannot be opened; reading it would block or never end.
TEST(DownloadFile, SomethingOtherThanAFileIsAPathFileAccessError) {
    // Makes a non-regular entry at the path. "device" is a symbolic link to /dev/null, a character
    // device.
    const auto notAFile = [](const std::filesystem::path& path, const std::string& kind) {
        if (kind == "folder") {
            std::filesystem::create_directory(path);
        } else if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/null", path);
        }
    };
    const std::string accessError = "Error Number = 75\r\n\r\nPath/File access error";
    // A.TVR is itself unreadable, which gives one box. B.TVR reads, but its revision entry does
    // not, which gives the ident box and then the revision warning. That makes three boxes in all.
    for (const std::string kind : {"folder", "fifo", "device"}) {
        SCOPED_TRACE(kind);
        TempFolder folder;
        notAFile(folder.path() / "A.TVR", kind);
        folder.write("B.TVR", "D");
        notAFile(folder.path() / "B.REV", kind);
        ScriptedPrompter prompter;
        EXPECT_FALSE(core::selectProgramForDownload(folder.path() / "A.TVR", prompter).valid);
        EXPECT_FALSE(core::selectProgramForDownload(folder.path() / "B.TVR", prompter).valid);
        const auto boxes = prompter.messages();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0], (Message{accessError, "RSComm-Download File", Icon::Information,
                                     link::Buttons::Ok}));
        EXPECT_EQ(boxes[1], (Message{accessError, "RSComm-Set Program Ident", Icon::Critical,
                                     link::Buttons::Ok}));
        EXPECT_EQ(boxes[2].title, "Program Download");  // the revision file is not valid
    }
}

TEST(DownloadFile, ReadsIdentChecksumRevisionAndConfigurationCodes) {
    struct Case {
        std::string revisionLine;
        std::string ident, checksum, revision;
    };
    for (const Case& c :
         {Case{"ABCDEFGH0102", "ABCDEFGH", "1", "2"}, Case{"XY??::", "XY", "255", "170"},
          Case{"A B X?Z5", "A B ", "0", "0"},  // non-digits end the number
          Case{"0000", "", "0", "0"}}) {
        SCOPED_TRACE(c.revisionLine);
        TempFolder folder;
        folder.write("P.rev", c.revisionLine + "\r\nsecond line");
        folder.write("P.lcf", configLine);
        ScriptedPrompter prompter;
        // Board type '=' needs both a revision file and a configuration file. The tests give this
        // board the name R6220(PLC).
        const auto selection = core::selectProgramForDownload(folder.write("P.tvr", "="), prompter);
        ASSERT_TRUE(selection.valid);
        EXPECT_EQ(selection.ident, c.ident);
        EXPECT_EQ(selection.checksum, c.checksum);
        EXPECT_EQ(selection.revision, c.revision);
        EXPECT_EQ(selection.boardName, "R6220(PLC)");
        // Codes 1, 7, 2 at positions 36, 39, 40.
        EXPECT_EQ(selection.configuration.byte8190(), 3);
        EXPECT_EQ(selection.configuration.byte8189(), 7);
        EXPECT_EQ(selection.configuration.byte8188(), 10);
    }
}

// The configuration path is a folder, so reading it fails with error 75 under the config title.
// The set is then refused with a warning that names that path.
TEST(DownloadFile, ConfigurationFileThatCannotBeReadIsToldThenNotValid) {
    TempFolder folder;
    folder.write("P.rev", "ID0102");
    std::filesystem::create_directory(folder.path() / "P.lcf");
    ScriptedPrompter prompter;
    EXPECT_FALSE(core::selectProgramForDownload(folder.write("P.tvr", "8"), prompter).valid);
    EXPECT_EQ(
        prompter.messages(),
        (std::vector<Message>{
            {"Error Number = 75\r\n\r\nPath/File access error", "RSComm-Set Program Config",
             Icon::Critical, link::Buttons::Ok},
            {(folder.path() / "P.lcf").string() + " Configuration File is Not Valid\r\n\r\nProgram "
                                                  "Downloaded Halted!",
             "Program Download", Icon::Warning, link::Buttons::Ok}}));
}

// The same unreadable program file is told under the title of the operation that met it.
TEST(ProgramFileMessage, ProgramFileThatCannotBeReadIsTitledByItsOperation) {
    using Fault = core::ProgramFileFault;
    // The step alone picks the title. The text is built from the fault's error number and message,
    // and the icon stays Information for every step.
    const std::pair<Fault::Step, const char*> cases[] = {
        {Fault::Step::DownloadFile, "RSComm-Download File"},
        {Fault::Step::UploadFile, "RSComm UploadFile"},
        {Fault::Step::UploadProgram, "RSComm-Upload Program"},
    };
    for (const auto& [step, title] : cases) {
        const Fault fault{
            Fault::Kind::ProgramUnreadable, step, "P.tvr", {62, "Input past end of file"}};
        EXPECT_EQ(core::programFileMessage(fault),
                  (Message{"Error Number = 62\r\n\r\nInput past end of file", title,
                           Icon::Information, link::Buttons::Ok}));
    }
}

// A non-digit at position 36 reads as code 0, which gives 12 for byte 8190. Positions 39 and 40
// are missing, so they also read as 0, giving 0 for byte 8189 and 20 for byte 8188.
TEST(DownloadFile, ConfigurationCodesThatAreMissingOrNotDigitsAreZero) {
    TempFolder folder;
    folder.write("P.rev", "ID0102");
    folder.write("P.lcf", std::string(35, '0') + "x");  // no position 39 or 40
    ScriptedPrompter prompter;
    const auto selection = core::selectProgramForDownload(folder.write("P.tvr", "8"), prompter);
    ASSERT_TRUE(selection.valid);
    EXPECT_EQ(selection.configuration.byte8190(), 12);
    EXPECT_EQ(selection.configuration.byte8189(), 0);
    EXPECT_EQ(selection.configuration.byte8188(), 20);
}

// ---- what an upload writes ---------------------------------------------------------------

TEST(UploadedFiles, RevisionLineKeepsEveryIdentByteAndMarkHexSums) {
    // The revision line keeps all eight ident bytes raw, NULs included. The checksum 0xAF is
    // written in mark-hex as ":?" and the revision 0x05 as "05", followed by CRLF.
    link::IdentityArea area;
    const std::string ident{'A', 'B', 'C', 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) area.bytes[i] = static_cast<std::uint8_t>(ident[i]);
    area.bytes[8] = 0xAF;
    area.bytes[9] = 0x05;
    EXPECT_EQ(core::revisionFileLine(area), ident + ":?05\r\n");
}

// The line is "F" plus 34 zeros, so the codes land at 0-based index 35 and at 38 and 39. Those are
// the positions the download reads. Bytes 5, 2 and 20 become the codes '2', '2' and '3'. Bytes 3,
// 0 and 10 become '1', '0' and '2', which are the inverses of the download mapping.
TEST(UploadedFiles, ConfigurationLinePutsTheCodesWhereTheDumpReadsThem) {
    const std::string line = core::configurationFileLine('8', 5, 2, 20);
    EXPECT_EQ(line, "F" + std::string(34, '0') + "2" + "00" + "2" + "3" + "000%\r\n");
    EXPECT_EQ(line.substr(35, 1), "2");
    EXPECT_EQ(line.substr(38, 2), "23");
    EXPECT_EQ(core::configurationFileLine('=', 3, 0, 10).substr(35, 5), "10002");
}

}  // namespace
}  // namespace varnox::testing
