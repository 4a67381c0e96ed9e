#pragma once

namespace varnox::shell {

// The child windows of the main window. The value is the window's number: its Window menu
// item (the PMT window has none) and what ActiveChild holds while it is shown.
enum class ChildWindow : int {
    MainDisplay = 0,
    Timing = 1,
    DF1 = 2,
    ShiftData = 3,
    IOStates = 4,
    PMT = 5,
};

constexpr int childNumber(ChildWindow window) {
    return static_cast<int>(window);
}

}  // namespace varnox::shell
