#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace varnox::widgets {
namespace {

// The title bar and borders a window manager usually adds.
const QMargins usualFrame(4, 30, 4, 4);

// A window's frame is known once it has been shown; until then the frame of the window it
// belongs to is the best guess (the same window manager draws both).
QMargins frameOf(const QWidget* window) {
    for (const QWidget* w = window; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr) {
        if (w->isVisible() && w->windowHandle() != nullptr) {
            return w->windowHandle()->frameMargins();
        }
    }
    return usualFrame;
}

QScreen* screenOf(const QWidget* window) {
    return window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
}

// Where a span of `length` starts when centred in [start, start + room), moved into
// [low, high) where it fits, and never before `low`.
int centredStart(int start, int room, int length, int low, int high) {
    return std::max(low, std::min(start + (room - length) / 2, high - length));
}

}  // namespace

// Centred by the client area, whose size is certain, rather than by a frame that may be a
// guess; the frame is then kept inside the free area.
Placement placeWithin(const QRect& available, const QMargins& frame, QSize wanted, QSize minimum) {
    const QSize size = wanted.boundedTo(available.size().shrunkBy(frame)).expandedTo(minimum);
    const QRect inner = available.marginsRemoved(frame);
    const int left = centredStart(available.x(), available.width(), size.width(), inner.x(),
                                  inner.x() + inner.width());
    const int top = centredStart(available.y(), available.height(), size.height(), inner.y(),
                                 inner.y() + inner.height());
    const bool shrunk = size.width() < wanted.width() || size.height() < wanted.height();
    return {QRect(QPoint(left, top), size), shrunk};
}

void FitToScreen(QWidget* window, QSize wanted, TooLarge tooLarge) {
    const QScreen* screen = screenOf(window);
    if (screen == nullptr) return;
    // The layout holds a window at least at its minimum size hint.
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const Placement placement =
        placeWithin(screen->availableGeometry(), frameOf(window), wanted, minimum);
    window->setGeometry(placement.geometry);
    if (placement.shrunk && tooLarge == TooLarge::Maximise) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}

void CenterForm(QWidget* window) {
    FitToScreen(window, window->size());
}

void SelectAllText(QLineEdit* box) {
    box->setSelection(0, box->text().size());
}

}  // namespace varnox::widgets
