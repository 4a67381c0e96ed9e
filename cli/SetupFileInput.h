#pragma once

#include <QFileInfo>
#include <filesystem>
#include <optional>

#include "core/SetupRecord.h"

namespace varnox::cli {

// The set-up file named on the command line; nothing (reported) when it cannot be read.
std::optional<core::SetupRecord> readSetupFile(const std::filesystem::path& file);

// The file as Qt names it: bytes of the path decoded as the system decodes file names.
QFileInfo fileInfo(const std::filesystem::path& file);

}  // namespace varnox::cli
