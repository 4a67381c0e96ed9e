#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>

namespace varnox::widgets {

// Tells a window that shows a file (the change journal, the shift log) when the file has
// changed, whoever wrote it: the program itself or the command line beside it. A burst of
// writes (a download journalling each row) is told once, when it pauses.
class FileFollower : public QObject {
    Q_OBJECT

public:
    explicit FileFollower(std::filesystem::path file, QObject* parent = nullptr);

    // Watches the file once it exists, and its folder until then. A watch is dropped when
    // its file is replaced, so the window calls this again after each read.
    void follow();

signals:
    void changed();

private:
    std::filesystem::path m_file;
    QFileSystemWatcher m_watcher;
    QTimer m_soon;
};

}  // namespace varnox::widgets
