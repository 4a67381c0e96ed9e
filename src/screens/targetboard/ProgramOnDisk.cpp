#include "ProgramOnDisk.h"

#include "link/FileAccess.h"
#include "link/FileFault.h"
#include "link/ProgramFiles.h"

namespace varnox::screens {
namespace {

constexpr int invalidArgumentError = 5;
// A program set's files hold one short line; more than this is not one of them.
constexpr std::size_t largestFirstLine = 64 * 1024;
constexpr int defaultBoardType = 'D';

struct FirstFieldRead {
    bool exists = false;
    QString field;
    std::optional<DiskReadError> error;
};

// Only a regular file is read: a FIFO would hold the window, a device give no program.
FirstFieldRead readFirstField(const std::filesystem::path& path) {
    if (path.empty()) return {};
    const link::FileContent content = link::readRegularFile(path, largestFirstLine);
    if (content.status == link::FileContent::Status::Missing) return {};
    if (!content.read()) {
        const link::FileFault fault = link::fileFaultFor(content);
        return {true, {}, DiskReadError{fault.number, QString::fromStdString(fault.description)}};
    }
    return {true, firstField(QByteArray::fromStdString(content.bytes)), std::nullopt};
}

}  // namespace

QString firstField(const QByteArray& bytes) {
    QByteArray line = bytes.left(bytes.indexOf('\n'));
    if (line.endsWith('\r')) line.chop(1);
    QString text = QString::fromLatin1(line);
    if (text.startsWith('"')) {
        const qsizetype close = text.indexOf('"', 1);
        return close < 0 ? text.mid(1) : text.mid(1, close - 1);
    }
    return text.left(text.indexOf(',')).trimmed();
}

ProgramOnDiskResult readProgramOnDisk(const std::filesystem::path& TavrinFile) {
    ProgramOnDiskResult result;
    const auto files = link::programFileSet(TavrinFile);
    std::error_code ignored;
    if (!files || !std::filesystem::exists(files->program, ignored)) return result;
    ProgramOnDisk& disk = result.identity;
    const FirstFieldRead program = readFirstField(files->program);
    if (program.error) return {disk, program.error};
    disk.boardType = program.field.isEmpty() ? defaultBoardType : program.field.front().unicode();
    disk.name = "-";
    const FirstFieldRead revision = readFirstField(files->revision);
    if (revision.error) return {disk, revision.error};
    if (!revision.exists || revision.field.isEmpty()) return result;
    const QString& field = revision.field;
    if (field.size() < 4) {
        return {disk, DiskReadError{invalidArgumentError, "Invalid procedure call or argument"}};
    }
    disk.name = field.left(field.size() - 4);
    disk.checksum = link::markHexValue(field.mid(field.size() - 4, 2).toStdString());
    disk.revision = link::markHexValue(field.right(2).toStdString());
    disk.hexFile = files->hex;
    return result;
}

}  // namespace varnox::screens
