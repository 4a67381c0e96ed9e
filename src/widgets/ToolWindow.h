#pragma once

#include <QPointer>
#include <QWidget>

namespace varnox::widgets {

// Brings the one window of its kind forward, making it first with `make` (nullptr when it
// cannot be made). A window made here is deleted when closed unless `keepWhenClosed`.
template <typename Window, typename Make>
void showToolWindow(QPointer<Window>& window, Make make, bool keepWhenClosed = false) {
    if (!window) {
        window = make();
        if (!window) return;
        window->setAttribute(Qt::WA_DeleteOnClose, !keepWhenClosed);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace varnox::widgets
