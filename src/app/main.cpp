// VARNOX: the set-up and service program of the inspection machine.
#include <QApplication>
#include <QIcon>
#include <cstring>
#include <iostream>
#include <optional>

#include "core/CommSettingsFile.h"
#include "core/Places.h"
#include "core/Version.h"
#include "qtcore/QtClock.h"
#include "qtcore/QtEventPump.h"
#include "qtcore/QtSerialPort.h"
#include "screens/ChildWindows.h"
#include "shell/frmMDIMain.h"
#include "widgets/CloseOnStopSignals.h"
#include "widgets/QtFileDialogs.h"
#include "widgets/QtPrompter.h"

namespace {

constexpr const char* usageText =
    "usage: varnox [Qt options, e.g. -platform offscreen]\n"
    "       varnox --help | --version\n"
    "The set-up and service program of the inspection machine.\n"
    "Installed, its settings and port table live in $XDG_CONFIG_HOME/varnox (by default\n"
    "~/.config/varnox); in a portable folder, in the Support folder beside the executable.\n";

// --help and --version answer on standard output and end the program before any window.
std::optional<int> answerInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << usageText;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << varnox::core::versionText("varnox");
        } else {
            continue;
        }
        return std::cout.flush() ? 0 : 1;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varnox;
    if (const auto status = answerInformationOption(argc, argv)) return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName("VARNOX");
    QApplication::setApplicationVersion(QString::fromStdString(core::versionNumber()));
    // Installed, the desktop entry and the icon theme carry the program's icon.
    QGuiApplication::setDesktopFileName("io.github.varnox.Varnox");
    QApplication::setWindowIcon(QIcon::fromTheme("io.github.varnox.Varnox"));

    const core::Places places =
        core::Places::forExecutableFolder(QCoreApplication::applicationDirPath().toStdString());
    widgets::QtPrompter prompter;
    widgets::QtFileDialogs dialogs;
    qtcore::QtClock clock;
    qtcore::QtEventPump events;
    qtcore::QtSerialPort serialPort(places.portsFolder());

    shell::frmMDIMain window({places, prompter, dialogs, clock, events, serialPort},
                             screens::windowFactory());
    prompter.setParent(&window);
    dialogs.setParent(&window);
    QObject::connect(&window, &shell::frmMDIMain::programEnded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    // A logout or kill ends the program as File > Exit does, releasing an ONLINE board.
    const widgets::CloseOnStopSignals stopSignals(&window);
    window.show();
    // A new user finds their settings where the program keeps them from the first start.
    if (places.isInstalled()) core::createCommSettingsIfMissing(places.commSettingsFile());
    return app.exec();
}
