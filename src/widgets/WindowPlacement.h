#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;
class QLineEdit;

namespace varnox::widgets {

// Where a window opens: its client area (`geometry`, without the frame) and whether it had
// to be made smaller than it wanted.
struct Placement {
    QRect geometry;
    bool shrunk = false;
};

// The window at its wanted size, or as large as fits with its frame where the screen's free
// area (without the task bar) is smaller; centred in that area with its frame inside it. A
// window that cannot be as small as that keeps its minimum size, its title bar on the screen.
Placement placeWithin(const QRect& available, const QMargins& frame, QSize wanted,
                      QSize minimum = {});

// What a window too large for its screen does: shrink to fit, or open maximised too (so the
// window manager fits it exactly, whatever its frame).
enum class TooLarge { Shrink, Maximise };

// Sizes and centres the window within its screen's free area; panel PCs have 800 x 600.
void FitToScreen(QWidget* window, QSize wanted, TooLarge tooLarge = TooLarge::Shrink);

// Moves the window to the middle of its screen's free area, smaller if it does not fit.
void CenterForm(QWidget* window);

// Selects the box's whole text.
void SelectAllText(QLineEdit* box);

}  // namespace varnox::widgets
