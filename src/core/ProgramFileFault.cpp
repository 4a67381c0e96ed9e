/*
 * Turns a ProgramFileFault into the message box the user is shown. programFileMessage sends
 * HEX-file kinds to hexFileBox and handles upload and write failures itself. It hands the
 * remaining kinds, which concern the program set's own files, to setFileBox. Title and icon are
 * chosen per kind, and for an unreadable program file also per Step. The shared text fragments
 * below keep boxes of one family worded alike. tellProgramFileFaults shows a list of faults one
 * after another in list order.
 */
#include "ProgramFileFault.h"

#include "ProgramFiles.h"
#include "link/BoardType.h"
#include "link/ErrorText.h"

namespace varnox::core {
namespace {

using link::Icon;
using Kind = ProgramFileFault::Kind;
using Step = ProgramFileFault::Step;

const std::string downloadTitle = "Program Download";
const std::string uploadTitle = "Program Upload";
const std::string uploadErrorTitle = "RSComm-Upload Program";
// This ending follows a path in the set-file and HEX boxes; invalidHeading and invalidEnding frame
// the boxes for an invalid selection.
const std::string halted = "\r\n\r\nProgram Downloaded Halted!";
const std::string invalidHeading = "Currently Selected Program is Invalid.\r\n\r\n";
const std::string invalidEnding = "\r\n\r\nProgram Download Halted!";

// Every box built here offers only an OK button.
link::Message box(std::string text, std::string title, Icon icon) {
    return {std::move(text), std::move(title), icon, link::Buttons::Ok};
}

// The text is whatever link::errorNumberText makes of the error's number and description.
link::Message errorBox(const core::FileFault& error, std::string title, Icon icon) {
    return box(link::errorNumberText(error.number, error.description), std::move(title), icon);
}

// The program file's name without folder and extension.
std::string programName(const std::filesystem::path& file) {
    // For example, C:\progs\Mixer.tvr gives "Mixer".
    return file.stem().string();
}

std::string programUnreadableTitle(Step step) {
    // DownloadFile and DumpProgram share the download title returned after the switch.
    switch (step) {
        case Step::UploadFile:
            return "RSComm UploadFile";
        case Step::UploadProgram:
            return uploadErrorTitle;
        case Step::DownloadFile:
        case Step::DumpProgram:
            break;
    }
    return "RSComm-Download File";
}

// The HEX line that would put the program where it cannot go, as the invalid box names it.
std::string misplacedRecordText(const ProgramFileFault& fault) {
    // This relies on fault.hex being set, which the HexRecordMisplaced kind promises for its
    // record.
    const HexFault& hex = *fault.hex;
    const std::string line = fault.file.string() + " Line " + std::to_string(hex.line);
    if (hex.kind == HexFault::Kind::Overlap) {
        return line + " Overlaps Line " + std::to_string(hex.overlappedLine) + ".";
    }
    // The range is dereferenced unchecked, so the board type must have a program memory range.
    const auto memory = link::programMemoryRange(fault.boardType);
    return line + " is Outside the Program Memory of the " +
           link::TargetboardName(fault.boardType) + " (" + hexAddressText(memory->first) + " to " +
           hexAddressText(memory->last()) + ").";
}

std::string pathList(const std::vector<std::filesystem::path>& files) {
    std::string list;
    // A separator goes only between entries: {a, b} gives "a, b" and an empty list gives "".
    for (const auto& file : files) list += (list.empty() ? "" : ", ") + file.string();
    return list;
}

// The file that could not be written; after a rename that failed partway, also which files
// are new and which are old, since the set no longer belongs together.
link::Message writeFailedBox(const ProgramFileFault& fault) {
    std::string text = fault.file.string() + ": " + fault.error.description;
    // An empty replaced list means nothing was renamed, so only the file and its error are named.
    if (!fault.replaced.empty()) {
        text += "\r\n\r\nNew Files Written: " + pathList(fault.replaced) +
                "\r\nOld Files Kept: " + pathList(fault.kept);
    }
    return box(link::errorNumberText(fault.error.number, text), uploadErrorTitle,
               Icon::Information);
}

link::Message setFileBox(const ProgramFileFault& fault) {
    const std::string path = fault.file.string();
    // Any kind not listed here, IncompatibleBoard among them, falls through to the
    // incompatible-board box.
    switch (fault.kind) {
        case Kind::NotAProgramFile:
            // Any other file would have its name cut to make the set's names.
            return box(path + " is not a Program File (.tvr)." + halted, downloadTitle,
                       Icon::Warning);
        case Kind::ProgramUnreadable:
            return errorBox(fault.error, programUnreadableTitle(fault.step), Icon::Information);
        case Kind::RevisionUnreadable:
            return errorBox(fault.error, "RSComm-Set Program Ident", Icon::Critical);
        case Kind::RevisionNotValid:
            return box(path + " Revision File is Not Valid" + halted, downloadTitle, Icon::Warning);
        case Kind::ConfigurationUnreadable:
            return errorBox(fault.error, "RSComm-Set Program Config", Icon::Critical);
        case Kind::ConfigurationNotValid:
            return box(path + " Configuration File is Not Valid" + halted, downloadTitle,
                       Icon::Warning);
        case Kind::LimitSwitchProgram:
            return box(programName(fault.file) +
                           " file is a PLS target board program.\r\n"
                           "Open PLS program to download to target board.\r\n\r\n"
                           "Program Downloaded Halted.",
                       "PLS Program Download", Icon::Information);
        default:
            break;
    }
    return box(programName(fault.file) + " file is incompatible with target board." + halted,
               downloadTitle, Icon::Critical);
}

link::Message hexFileBox(const ProgramFileFault& fault) {
    const std::string path = fault.file.string();
    // HexDamaged and any other kind get the generic invalid-program box after the switch.
    switch (fault.kind) {
        case Kind::HexMissing:
            return box(path + " File Does Not Exist.\r\n\r\nProgram Downloaded Halted",
                       downloadTitle, Icon::Information);
        case Kind::HexUnreadable:
            return errorBox(fault.error, "RSComm DumpProgram", Icon::Information);
        case Kind::HexEmpty:
            return box(path + " File is Not Valid\r\n\r\nProgram Downloaded Halted", downloadTitle,
                       Icon::Warning);
        case Kind::HexRecordMisplaced:
            return box(invalidHeading + misplacedRecordText(fault) + invalidEnding, "Program Dump",
                       Icon::Warning);
        default:
            break;
    }
    return box(invalidHeading + "Program Download Halted!", "Program Dump", Icon::Warning);
}

}  // namespace

link::Message programFileMessage(const ProgramFileFault& fault) {
    // HEX-file kinds take one route, upload-side kinds are boxed here, and everything else is a
    // fault in the set's own files.
    switch (fault.kind) {
        case Kind::HexMissing:
        case Kind::HexUnreadable:
        case Kind::HexEmpty:
        case Kind::HexDamaged:
        case Kind::HexRecordMisplaced:
            return hexFileBox(fault);
        case Kind::NotUploadable:
            // An empty HEX file written over the user's would lose it for nothing.
            return box(programName(fault.file) +
                           " file is for a target board whose program cannot be "
                           "uploaded.\r\n\r\nHEX file not created.",
                       uploadTitle, Icon::Critical);
        case Kind::ConfigurationValueTooLarge:
            // The value shown is the one read from the board, set against the largest value the
            // configuration file can hold.
            return box(
                "Program Upload Not Complete!\r\n\r\nProgram Configuration Byte 8189 Holds " +
                    std::to_string(fault.value) + "; the Configuration File Can Hold Only 0 to " +
                    std::to_string(largestConfigurationValue) +
                    ".\r\n\r\nNo Program File was Written.",
                uploadTitle, Icon::Critical);
        case Kind::WriteFailed:
            return writeFailedBox(fault);
        default:
            break;
    }
    // All remaining kinds concern the program, revision or configuration file and go to
    // setFileBox.
    return setFileBox(fault);
}

void tellProgramFileFaults(link::Prompter& prompter, const std::vector<ProgramFileFault>& faults) {
    // Faults are shown in list order, one box per fault.
    for (const ProgramFileFault& fault : faults) prompter.ask(programFileMessage(fault));
}

}  // namespace varnox::core
