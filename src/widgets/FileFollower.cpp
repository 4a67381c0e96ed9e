/*
 * Turns file-system notifications about one file, or about its folder, into a single changed()
 * signal sent quietMs after the last notification of a burst. follow() adds whichever of the two
 * watches is missing, and it is called again whenever the watcher has dropped one.
 */
#include "FileFollower.h"

namespace varnox::widgets {
namespace {

constexpr int quietMs = 200;

}  // namespace

FileFollower::FileFollower(std::filesystem::path file, QObject* parent)
    : QObject(parent), m_file(std::move(file)) {
    m_soon.setSingleShot(true);
    m_soon.setInterval(quietMs);
    connect(&m_soon, &QTimer::timeout, this, &FileFollower::changed);
    // Each notification restarts the single-shot timer, so writes at 0, 150 and 300 ms give one
    // changed() at 500 ms.
    const auto touched = [this] { m_soon.start(); };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, touched);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, touched);
}

void FileFollower::follow() {
    const QString file = QString::fromStdString(m_file.string());
    const QString folder = QString::fromStdString(m_file.parent_path().string());
    std::error_code error;
    // With the error_code overload, exists returns false on a filesystem error instead of
    // throwing, so that path is simply not watched yet.
    if (!m_watcher.files().contains(file) && std::filesystem::exists(m_file, error)) {
        m_watcher.addPath(file);
    }
    if (!m_watcher.directories().contains(folder) &&
        std::filesystem::exists(m_file.parent_path(), error)) {
        m_watcher.addPath(folder);
    }
}

}  // namespace varnox::widgets
