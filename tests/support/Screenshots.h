#pragma once

#include <QDir>
#include <QWidget>
#include <QtTest>

namespace varnox::testing {

// Writes a picture of `widget` as NAME.png into the folder the environment variable
// VARNOX_SCREENSHOTS names, for the documentation; without it, nothing.
inline void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("VARNOX_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Scenes and layouts settle on the event loop (a chart redraws its bars there).
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    const QString file = QDir(folder).filePath(name + ".png");
    QVERIFY2(widget->grab().save(file), qPrintable("cannot write " + file));
}

}  // namespace varnox::testing
