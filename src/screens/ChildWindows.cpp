#include "ChildWindows.h"

#include "PlaceholderScreen.h"
#include "frmDisplayIO.h"
#include "frmMain.h"
#include "frmSetup.h"
#include "frmShiftData.h"
#include "frmTiming.h"

namespace varnox::screens {

QWidget* createChildWindow(int number, shell::ShellContext& context) {
    switch (number) {
        case shell::TimingChild:
            return new frmTiming(context);
        case shell::DF1Child:
            return new PlaceholderScreen("frm6816DF1", "K6816DF1");
        case shell::ShiftDataChild:
            return new frmShiftData(context);
        case shell::IOStatesChild:
            return new frmDisplayIO(context);
        case shell::PMTChild:
            return new frmSetup(context);
        default:
            return new frmMain(context);
    }
}

}  // namespace varnox::screens
