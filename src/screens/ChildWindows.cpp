#include "ChildWindows.h"

#include "frm6816DF1.h"
#include "frmDisplayIO.h"
#include "frmMain.h"
#include "frmSetup.h"
#include "frmShiftData.h"
#include "frmTargetBoard.h"
#include "frmTiming.h"

namespace varnox::screens {

QWidget* createChildWindow(int number, shell::ShellContext& context) {
    switch (number) {
        case shell::TimingChild:
            return new frmTiming(context);
        case shell::DF1Child:
            return new frm6816DF1(context);
        case shell::ShiftDataChild:
            return new frmShiftData(context);
        case shell::IOStatesChild:
            return new frmDisplayIO(context);
        case shell::PMTChild:
            return new frmSetup(context);
        case shell::TargetBoardWindowNumber:
            return new frmTargetBoard(context);
        default:
            return new frmMain(context);
    }
}

}  // namespace varnox::screens
