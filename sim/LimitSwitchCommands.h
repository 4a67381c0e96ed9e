#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BoardControl.h"
#include "LimitSwitch.h"

namespace varnox::sim {

// "pls status|config|channel|set|single|pulse|clear|fault ...": shows and changes the
// board's limit switch.
void addLimitSwitchCommands(BoardControl& control, LimitSwitch& pls);

// The words after "pls" of a control command, as a start option gives them: a first word
// with '=' makes it a "set", so "scale=720 speed=60" is "set scale=720 speed=60".
std::string limitSwitchCommand(std::string_view text);

// Runs the commands (words after "pls", as limitSwitchCommand() makes them) in order on a
// limit switch of their own, as the board runs them at start; the first one refused and why:
// "'single 9 1 2': pls single: no channel 9".
std::optional<std::string> checkLimitSwitchCommands(const std::vector<std::string>& commands);

}  // namespace varnox::sim
