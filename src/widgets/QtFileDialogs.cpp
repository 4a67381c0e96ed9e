/*
 * Adapts a FileDialogRequest to a non-native QFileDialog. The request's "description|pattern|"
 * filter string becomes Qt name filters, the 1-based filterIndex picks one of them, and
 * initialName sets the start folder and file. The first selected file comes back as its absolute
 * path and bare name.
 */
#include "QtFileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace varnox::widgets {

QStringList qtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // The bound drops the empty piece after the final '|': "A|*.a|" splits into "A", "*.a", "",
    // which is one pair.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (pattern.isEmpty()) continue;
        // Qt reads the patterns, separated by blanks, from the last parentheses. A
        // description that already ends in them is shown as it stands.
        const QString shown = "(" + pattern + ")";
        // Qt wants blanks between patterns: "*.a;*.b" becomes "(*.a *.b)".
        const QString qtPatterns = "(" + QString(pattern).replace(';', ' ') + ")";
        // "Setup Files(*.sdt)" with pattern "*.sdt" is chopped to "Setup Files" and rebuilt
        // unchanged, while "Text" with "*.txt" becomes "Text (*.txt)".
        if (description.endsWith(shown)) {
            description.chop(shown.size());
            filters << description + qtPatterns;
        } else {
            filters << description + " " + qtPatterns;
        }
    }
    return filters;
}

std::optional<FileDialogResult> QtFileDialogs::show(const FileDialogRequest& request) {
    const bool opening = request.kind == FileDialogRequest::Kind::Open;
    QFileDialog dialog(m_parent, QString::fromStdString(request.title));
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A Save dialog always allows any name, because fileMustExist applies only to Open.
    dialog.setFileMode(opening && request.fileMustExist ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filters = qtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    // A filterIndex of 0 or one past the list leaves Qt's own choice of filter.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    // "<folder>/*.sdt" starts in the folder with nothing chosen; a path starts at that file.
    const QFileInfo initial(QString::fromStdString(request.initialName));
    if (!request.initialName.empty()) {
        // isDir looks at the disk, so a folder that does not exist is treated as a file name
        // inside its parent.
        if (initial.isDir()) {
            dialog.setDirectory(initial.absoluteFilePath());
        } else {
            dialog.setDirectory(initial.absolutePath());
            if (!initial.fileName().contains('*')) dialog.selectFile(initial.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo chosen(dialog.selectedFiles().front());
    // The title is the bare file name, so "/x/a.sdt" gives the path "/x/a.sdt" and the title
    // "a.sdt".
    return FileDialogResult{chosen.absoluteFilePath().toStdString(),
                            chosen.fileName().toStdString()};
}

}  // namespace varnox::widgets
