#pragma once

#include <QString>
#include <optional>
#include <string>

#include "ShellContext.h"

namespace varnox::shell {

// The program file dialog both program commands open ("Tavrin Files"), starting at the
// program chosen last; the chosen file becomes that program. Nothing when cancelled.
std::optional<std::string> askProgramFile(ShellContext& context);

// View > Target Board Interface: asks for the program file of the board. The file to open
// the window with: the chosen one once the link has checked its set, the one chosen before
// when the dialog was cancelled; nothing when the chosen set is not a valid program.
std::optional<QString> chooseTargetBoardProgram(ShellContext& context);

}  // namespace varnox::shell
