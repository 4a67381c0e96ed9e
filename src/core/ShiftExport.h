#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "SetupRecord.h"

namespace varnox::core {

// The shift counts of a set-up record (rows 12-39) as the 40-line text other tools read: a
// heading with the set-up's file title and date, then one value a line, each line ended by
// CR LF. `title` and `date` are bytes in the file's 8-bit code page; an empty title is
// written as "untitled".
std::string shiftExportText(const SetupRecord& record, const std::string& title,
                            const std::string& date);

// Writes the text whole (a failed write leaves any old file as it was); the reason when it
// could not be written.
std::optional<std::string> writeShiftExport(const std::filesystem::path& file,
                                            const SetupRecord& record, const std::string& title,
                                            const std::string& date);

}  // namespace varnox::core
