/*
 * Maps each window request to its window class and bundles the three builders into the
 * WindowFactory the main window uses. The child and trend windows come back as raw QWidget
 * pointers. The target board window comes back in a unique_ptr that the caller owns.
 */
#include "ChildWindows.h"

#include "frm6816DF1.h"
#include "frmDisplayIO.h"
#include "frmMain.h"
#include "frmShiftData.h"
#include "pmt/frmSetup.h"
#include "targetboard/frmTargetBoard.h"
#include "timing/frmTiming.h"
#include "trends/frmTrends.h"

namespace varnox::screens {

QWidget* createChildWindow(shell::ChildWindow which, shell::ShellContext& context) {
    switch (which) {
        case shell::ChildWindow::MainDisplay:
            return new frmMain(context);
        case shell::ChildWindow::Timing:
            return new frmTiming(context);
        case shell::ChildWindow::DF1:
            return new frm6816DF1(context);
        case shell::ChildWindow::ShiftData:
            return new frmShiftData(context);
        case shell::ChildWindow::IOStates:
            return new frmDisplayIO(context);
        case shell::ChildWindow::PMT:
            return new frmSetup(context);
    }
    // A value outside the listed cases gets the main display, so the function always returns a
    // window.
    return new frmMain(context);
}

std::unique_ptr<frmTargetBoard> createTargetBoardWindow(shell::ShellContext& context) {
    return std::make_unique<frmTargetBoard>(context);
}

QWidget* createTrendsWindow(shell::ShellContext& context, QWidget* parent) {
    return new frmTrends(context, parent);
}

shell::WindowFactory windowFactory() {
    // Aggregate initialisation: the three builders fill WindowFactory's members in their
    // declaration order.
    return {&createChildWindow, &createTargetBoardWindow, &createTrendsWindow};
}

}  // namespace varnox::screens
