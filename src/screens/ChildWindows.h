#pragma once

#include <QWidget>

#include "shell/ShellContext.h"

namespace varnox::screens {

// Builds child window `number` of the main window: 0 the main display, 1 machine timing,
// 2 the DF1 link, 3 shift data, 4 I/O states, 5 the PMT set-up; and the
// modal target board window (TargetBoardWindowNumber).
QWidget* createChildWindow(int number, shell::ShellContext& context);

}  // namespace varnox::screens
