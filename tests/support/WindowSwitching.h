#pragma once

#include <QMdiSubWindow>
#include <QtTest>

#include "MainWindowFixture.h"
#include "StepWait.h"

namespace varnox::testing {

// Switches between `screen` and the DF1 window again and again while their passes run, then
// away from `screen` from inside the PROG PORT box of one of its steps (to the PMT window,
// which works on the CAL PORT the cable is then on). Run under the sanitizers, it shows that
// no step touches a window that is gone. The DF1 driver must read enabled, so that the DF1
// window has no warning to show.
inline void switchWindowsDuringPasses(MainWindowFixture& f, shell::ChildWindow screen) {
    for (int round = 0; round < 30; ++round) {
        f.window->ShowChild(round % 2 == 0 ? screen : shell::ChildWindow::DF1);
        const auto before = f.port.sentBytes().size();
        STEP_VERIFY_IN(f.window.get(), round % 2 == 1 || f.port.sentBytes().size() > before + 4);
    }
    f.board.setCable(sim::Cable::Cal);
    int boxes = 0;
    for (int i = 1; i <= 5; ++i) {
        f.prompter.respond([&](const link::Message&) {
            ++boxes;
            f.window->ShowChild(shell::ChildWindow::PMT);
            return link::Answer::Retry;
        });
        f.window->ShowChild(screen);
        STEP_COMPARE_IN(f.window.get(), boxes, i);
        STEP_COMPARE_IN(f.window.get(), f.window->findChildren<QMdiSubWindow*>().size(), 1);
        QCOMPARE(f.window->childWindow()->windowTitle(), QString("PMT"));
    }
}

}  // namespace varnox::testing
