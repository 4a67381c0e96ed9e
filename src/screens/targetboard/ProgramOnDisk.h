#pragma once

#include <QString>
#include <filesystem>
#include <optional>

namespace varnox::screens {

// What the program file set on disk says about the program the board should hold.
struct ProgramOnDisk {
    int boardType = 0;
    QString name;
    int revision = 0;
    int checksum = 0;
    // The HEX file, when the revision file named one; its date is the program's.
    std::optional<std::filesystem::path> hexFile;
};

// A file of the set that exists but cannot be read, or a revision field too short to hold
// a checksum and a revision.
struct DiskReadError {
    int number = 0;
    QString description;
};

// The board type comes from the program file (68, the R6800, when it is missing or empty),
// the name, checksum and revision from the revision file's first field. With no program
// file at all nothing is known: an empty name, board type 0.
struct ProgramOnDiskResult {
    ProgramOnDisk identity;
    std::optional<DiskReadError> error;
};
ProgramOnDiskResult readProgramOnDisk(const std::filesystem::path& TavrinFile);

// A file's first field: its text up to the first comma or line end, without enclosing
// double quotation marks.
QString firstField(const QByteArray& bytes);

}  // namespace varnox::screens
