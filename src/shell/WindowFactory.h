#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "ChildWindow.h"
#include "ShellContext.h"
#include "TargetBoardWindow.h"

namespace varnox::shell {

// Builds the windows the main window opens. The screens supply it, so the shell needs none
// of their types.
struct WindowFactory {
    // A child window; its caption is its windowTitle.
    std::function<QWidget*(ChildWindow window, ShellContext& context)> child;
    // The modal target board window, without a parent yet.
    std::function<std::unique_ptr<TargetBoardWindow>(ShellContext& context)> targetBoard;
    // Window > Trends: a window of its own beside the main window (`parent`), not a child
    // window, so it goes on sampling whichever screen the main window shows. May be empty.
    std::function<QWidget*(ShellContext& context, QWidget* parent)> trends;
};

}  // namespace varnox::shell
