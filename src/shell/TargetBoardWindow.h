#pragma once

#include <QDialog>
#include <filesystem>

namespace varnox::shell {

// The target board interface window as the main window opens it.
class TargetBoardWindow : public QDialog {
    Q_OBJECT

public:
    explicit TargetBoardWindow(QWidget* parent = nullptr) : QDialog(parent) {}
    // Prepares the window for the program file and shows it modally; returns when it closed.
    virtual void InitializeForm(const std::filesystem::path& TavrinFile) = 0;
};

}  // namespace varnox::shell
