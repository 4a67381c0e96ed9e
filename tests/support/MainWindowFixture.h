#pragma once

#include <functional>
#include <memory>

#include "ScriptedFileDialogs.h"
#include "ScriptedPrintDialogs.h"
#include "ScriptedPrompter.h"
#include "StepWait.h"
#include "TempFolder.h"
#include "screens/ChildWindows.h"
#include "shell/frmMDIMain.h"
#include "sim/Board.h"
#include "sim/InProcessBoardPort.h"

namespace varnox::testing {

// "Let pending events run" does nothing unless a test hooks it (to let the event loop run,
// or to click a button between two steps of a long operation).
class HookedEventPump final : public link::EventPump {
public:
    std::function<void()> hook;
    void letEventsRun() override {
        if (hook) hook();
    }
};

// The main window over an in-process board on a fake clock, in a fresh program folder, with
// scripted boxes and file dialogs. Built fresh for each test.
struct MainWindowFixture {
    TempFolder folder;
    link::ManualClock clock;
    sim::Board board;
    sim::InProcessBoardPort port{board, clock};
    ScriptedPrompter prompter{&clock};
    ScriptedFileDialogs dialogs;
    ScriptedPrintDialogs printDialogs;
    HookedEventPump events;
    std::unique_ptr<shell::frmMDIMain> window;

    explicit MainWindowFixture(shell::WindowFactory factory = screens::windowFactory()) {
        window = std::make_unique<shell::frmMDIMain>(
            shell::MainWindowPlatform{folder.path(), prompter, dialogs, clock, events, port},
            std::move(factory));
        window->reports().setPrintDialogs(printDialogs);
    }

    template <typename T = QObject>
    T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    // A control of the child window shown now, else of the main window: a child window just
    // unloaded may not be deleted yet. Ends the test run when there is none.
    template <typename T = QWidget>
    T* control(const QString& name) const {
        QWidget* child = window->childWindow();
        T* found = child != nullptr ? child->findChild<T*>(name) : nullptr;
        if (found == nullptr) found = find<T>(name);
        if (found == nullptr) qFatal("no control %s", qPrintable(name));
        return found;
    }
};

}  // namespace varnox::testing
