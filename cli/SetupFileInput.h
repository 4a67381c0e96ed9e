#pragma once

#include <QFileInfo>
#include <filesystem>

#include "core/SetupDocument.h"

namespace varnox::cli {

// The file as the working set-up, under its own name. False (reported) when it is unusable;
// a file of another version is taken as it is, with no one to ask.
bool openSetupFile(core::SetupDocument& document, const std::filesystem::path& file);

// The file as Qt names it: bytes of the path decoded as the system decodes file names.
QFileInfo fileInfo(const std::filesystem::path& file);

}  // namespace varnox::cli
