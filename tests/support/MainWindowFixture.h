#pragma once

#include <functional>
#include <memory>
#include <string>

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

// The mode panel once the user gave up on a board that stopped answering while ONLINE: the
// program watches for it.
inline const QString offlineBoardSilent(
    "OFFLINE - the board stopped answering: cable pulled or board switched off; reconnecting");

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
            shell::MainWindowPlatform{core::Places::portable(folder.path()), prompter, dialogs,
                                      clock, events, port},
            std::move(factory));
        window->reports().setPrintDialogs(printDialogs);
    }

    // What the test left behind, a line each: boxes and dialogs nobody scripted, scripted
    // answers nothing asked for. Empty when the test met exactly what it scripted; a test
    // ends with QVERIFY2(f.leftovers().empty(), f.leftovers().c_str()).
    std::string leftovers() const {
        std::string text;
        for (const auto& box : prompter.unexpected()) {
            text += "box nobody scripted: " + box.title + ": " + box.text + "\n";
        }
        if (!prompter.scriptDone()) text += "a scripted answer was never asked for\n";
        if (dialogs.unexpected() > 0) {
            text += std::to_string(dialogs.unexpected()) + " file dialog(s) nobody scripted\n";
        }
        if (!dialogs.scriptDone()) text += "a scripted file dialog never appeared\n";
        if (printDialogs.unexpected() > 0) {
            text +=
                std::to_string(printDialogs.unexpected()) + " print dialog(s) nobody scripted\n";
        }
        if (!printDialogs.scriptDone()) text += "a scripted print dialog never appeared\n";
        return text;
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
