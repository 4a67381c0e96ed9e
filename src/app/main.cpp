// VARNOX: the set-up and service program of the inspection machine.
#include <QApplication>

#include "core/Version.h"
#include "qtcore/QtClock.h"
#include "qtcore/QtEventPump.h"
#include "qtcore/QtSerialPort.h"
#include "screens/ChildWindows.h"
#include "shell/frmMDIMain.h"
#include "widgets/QtFileDialogs.h"
#include "widgets/QtPrompter.h"

int main(int argc, char** argv) {
    using namespace varnox;
    QApplication app(argc, argv);
    QApplication::setApplicationName("VARNOX");
    QApplication::setApplicationVersion(QString::fromStdString(core::versionNumber()));

    // The program folder is the folder of the executable: settings, help and ports live
    // beside it.
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    widgets::QtPrompter prompter;
    widgets::QtFileDialogs dialogs;
    qtcore::QtClock clock;
    qtcore::QtEventPump events;
    qtcore::QtSerialPort serialPort(programFolder);

    shell::frmMDIMain window({programFolder, prompter, dialogs, clock, events, serialPort},
                             screens::windowFactory());
    prompter.setParent(&window);
    dialogs.setParent(&window);
    QObject::connect(&window, &shell::frmMDIMain::programEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
