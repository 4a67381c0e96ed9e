// VARNOX: the set-up and service program of the inspection machine.
#include <QApplication>

#include "screens/ChildWindows.h"
#include "shell/QtEventPump.h"
#include "shell/QtFileDialogs.h"
#include "shell/QtPrompter.h"
#include "shell/QtSerialPort.h"
#include "shell/Version.h"
#include "shell/frmMDIMain.h"

int main(int argc, char** argv) {
    using namespace varnox;
    QApplication app(argc, argv);
    QApplication::setApplicationName("VARNOX");
    QApplication::setApplicationVersion(QString::fromStdString(shell::versionNumber()));

    // The program folder is the folder of the executable: settings, help and ports live
    // beside it.
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    shell::QtPrompter prompter;
    shell::QtFileDialogs dialogs;
    link::SteadyClock clock;
    shell::QtEventPump events;
    shell::QtSerialPort serialPort(programFolder);

    shell::frmMDIMain window({programFolder, prompter, dialogs, clock, events, serialPort},
                             &screens::createChildWindow);
    prompter.setParent(&window);
    dialogs.setParent(&window);
    QObject::connect(&window, &shell::frmMDIMain::programEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.resize(1024, 740);
    window.show();
    return app.exec();
}
