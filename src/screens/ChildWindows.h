#pragma once

#include <QWidget>
#include <memory>

#include "shell/ShellContext.h"
#include "shell/WindowFactory.h"

namespace varnox::screens {

class frmTargetBoard;

// Builds a child window of the main window.
QWidget* createChildWindow(shell::ChildWindow which, shell::ShellContext& context);

// Builds the modal target board window.
std::unique_ptr<frmTargetBoard> createTargetBoardWindow(shell::ShellContext& context);

// Builds the trend window beside the main window.
QWidget* createTrendsWindow(shell::ShellContext& context, QWidget* parent);

// The program's windows, as the main window opens them.
shell::WindowFactory windowFactory();

}  // namespace varnox::screens
