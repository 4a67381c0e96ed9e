#pragma once

#include <filesystem>

namespace varnox::shell {

// The target board interface window as the main window opens it.
class TargetBoardWindow {
public:
    virtual ~TargetBoardWindow() = default;
    // Prepares the window for the program file and shows it modally; returns when it closed.
    virtual void InitializeForm(const std::filesystem::path& TavrinFile) = 0;
};

}  // namespace varnox::shell
