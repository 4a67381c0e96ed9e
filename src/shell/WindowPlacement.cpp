/*
 * Centres a window on its screen by its outer frame, and selects the whole text of a line edit.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

namespace varnox::shell {

void CenterForm(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the window is left where it is.
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
}

void SelectAllText(QLineEdit* box) {
    box->setSelection(0, box->text().size());
}

}  // namespace varnox::shell
