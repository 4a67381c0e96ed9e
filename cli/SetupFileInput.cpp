#include "SetupFileInput.h"

#include <QFile>

#include "Console.h"
#include "core/SetupFile.h"

namespace varnox::cli {

std::optional<core::SetupRecord> readSetupFile(const std::filesystem::path& file) {
    std::string reason;
    auto record = core::SetupFile::read(file, reason);
    if (!record) fail("cannot read the set-up file " + file.string() + ": " + reason, exitFailure);
    return record;
}

QFileInfo fileInfo(const std::filesystem::path& file) {
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(file.string())));
}

}  // namespace varnox::cli
