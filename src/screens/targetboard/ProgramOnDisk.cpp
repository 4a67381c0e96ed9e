/*
 * Reads what the program file set on disk says about the board program: the board type from the
 * program file's first field, and the name, checksum and revision from the revision file. With no
 * file set, or no program file, it returns a default result with no error. A file fault becomes a
 * DiskReadError that carries whatever was read so far.
 */
#include "ProgramOnDisk.h"

#include "core/ProgramFiles.h"

namespace varnox::screens {
namespace {

constexpr int defaultBoardType = 'D';

DiskReadError diskReadError(const core::FileFault& fault) {
    return {fault.number, QString::fromStdString(fault.description)};
}

// The window reads the first field of a file's first line, as bytes; a file whose first line
// has no line end after it has none.
std::string firstFieldOf(const core::FirstLine& line) {
    // Putting the line end back lets firstField find it; an unended line has no line end to find,
    // so its field comes out empty.
    const QByteArray bytes = QByteArray::fromStdString(line.text) + (line.ended ? "\n" : "");
    return firstField(bytes).toLatin1().toStdString();
}

}  // namespace

QString firstField(const QByteArray& bytes) {
    // With no line feed, indexOf gives -1 and left then returns an empty array. A trailing CR is
    // dropped so that it cannot join the field.
    QByteArray line = bytes.left(bytes.indexOf('\n'));
    if (line.endsWith('\r')) line.chop(1);
    QString text = QString::fromLatin1(line);
    if (text.startsWith('"')) {
        const qsizetype close = text.indexOf('"', 1);
        // A missing closing quote keeps the rest of the line: "Ab,c",x gives Ab,c, and "Ab gives
        // Ab.
        return close < 0 ? text.mid(1) : text.mid(1, close - 1);
    }
    return text.left(text.indexOf(',')).trimmed();
}

ProgramOnDiskResult readProgramOnDisk(const std::filesystem::path& TavrinFile) {
    ProgramOnDiskResult result;
    const auto files = core::programFileSet(TavrinFile);
    std::error_code ignored;
    if (!files || !std::filesystem::exists(files->program, ignored)) return result;
    ProgramOnDisk& disk = result.identity;
    const core::FirstLine program = core::readFirstLine(files->program);
    if (program.status == core::FirstLine::Status::Failed) {
        return {disk, diskReadError(program.fault)};
    }
    const std::string boardField = firstFieldOf(program);
    // An empty field falls back to the default type; otherwise the type is the field's first byte,
    // read as unsigned so that high bytes stay positive.
    disk.boardType =
        boardField.empty() ? defaultBoardType : static_cast<unsigned char>(boardField.front());
    // "-" stands as the name when the revision file gives no fields.
    disk.name = "-";
    const auto revision = core::readRevisionFile(files->revision, firstFieldOf);
    if (const auto* fault = std::get_if<core::FileFault>(&revision)) {
        return {disk, diskReadError(*fault)};
    }
    const auto* fields = std::get_if<core::RevisionFields>(&revision);
    if (fields == nullptr) return result;
    disk.name = QString::fromLatin1(fields->ident);
    disk.checksum = fields->checksum;
    disk.revision = fields->revision;
    disk.hexFile = files->hex;
    return result;
}

}  // namespace varnox::screens
