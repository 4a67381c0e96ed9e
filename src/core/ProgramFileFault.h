#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HexRecords.h"
#include "core/FileFault.h"
#include "link/Prompter.h"

namespace varnox::core {

// What is wrong with a file of a program set, or with what it holds or would hold, as the set's
// readers and writers find it. programFileMessage() is the one place that turns it into the box
// the user is shown.
struct ProgramFileFault {
    enum class Kind {
        NotAProgramFile,          // the chosen file is not named *.tvr
        ProgramUnreadable,        // the program file: `error` (an empty first line included)
        RevisionUnreadable,       // `error` (a line too short for checksum and revision included)
        RevisionNotValid,         // no revision line was read
        ConfigurationUnreadable,  // `error`
        ConfigurationNotValid,    // no configuration line was read
        LimitSwitchProgram,       // `file` is the program file
        IncompatibleBoard,        // `file` is the program file
        HexMissing,
        HexUnreadable,       // `error`
        HexEmpty,            // the file holds nothing
        HexDamaged,          // a damaged record, no end record, or too large to be an image
        HexRecordMisplaced,  // `hex` overlaps an earlier record or lies outside `boardType`'s
                             // memory
        NotUploadable,       // `file`'s board type has no program memory to read
        ConfigurationValueTooLarge,  // `value` of byte 8189 does not fit the configuration file
        WriteFailed,  // `file` could not be written: `error`; `replaced` and `kept` after a rename
                      // failing partway
    };
    // Which operation met it: some boxes are titled by it.
    enum class Step { DownloadFile, UploadFile, DumpProgram, UploadProgram };

    Kind kind = Kind::NotAProgramFile;
    Step step = Step::DownloadFile;
    std::filesystem::path file{};
    core::FileFault error{};
    std::optional<HexFault> hex{};
    int boardType = 0;
    int value = 0;
    std::vector<std::filesystem::path> replaced{};
    std::vector<std::filesystem::path> kept{};
};

link::Message programFileMessage(const ProgramFileFault& fault);
// Tells each fault in turn, in its box.
void tellProgramFileFaults(link::Prompter& prompter, const std::vector<ProgramFileFault>& faults);

}  // namespace varnox::core
