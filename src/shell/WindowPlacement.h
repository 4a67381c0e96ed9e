#pragma once

class QWidget;
class QLineEdit;

namespace varnox::shell {

// Moves the window to the middle of its screen.
void CenterForm(QWidget* window);

// Selects the box's whole text.
void SelectAllText(QLineEdit* box);

}  // namespace varnox::shell
