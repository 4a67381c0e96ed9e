/*
 * Loads a set-up file into a SetupDocument for the commands, refusing only the Unreadable verdict;
 * every other verdict is accepted under the file name Qt gives the path.
 */
#include "SetupFileInput.h"

#include <QFile>

#include "Console.h"

namespace varnox::cli {

bool openSetupFile(core::SetupDocument& document, const std::filesystem::path& file) {
    const auto read = document.open(file);
    if (read.verdict == core::SetupDocument::OpenResult::Verdict::Unreadable) {
        fail("cannot read the set-up file " + file.string() + ": " + read.error, exitFailure);
        return false;
    }
    document.acceptOpened(file, fileInfo(file).fileName().toStdString());
    return true;
}

QFileInfo fileInfo(const std::filesystem::path& file) {
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(file.string())));
}

}  // namespace varnox::cli
