/*
 * Shows the link's health as a coloured dot in a label. The colour is chosen for each indicator
 * state and is re-applied only when the source reports a different state. The state is checked on
 * each refresh and on each tooltip request. A left click opens or raises the Link Health window,
 * which is held through a QPointer.
 */
#include "LinkHealthIndicator.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "frmLinkHealth.h"
#include "widgets/ToolWindow.h"

namespace varnox::shell {

QString indicatorColour(core::LinkIndicator indicator) {
    switch (indicator) {
        case core::LinkIndicator::Flowing:
            return "#1f9d2f";
        case core::LinkIndicator::Troubled:
            return "#e69500";
        case core::LinkIndicator::NoAnswer:
            return "#d01c1c";
        case core::LinkIndicator::Offline:
            break;
    }
    // Offline, and any value the switch does not name, fall through to grey.
    return "#808080";
}

LinkHealthIndicator::LinkHealthIndicator(LinkHealthSource& source, QWidget* mainWindow,
                                         QWidget* parent)
    : QLabel(parent), m_source(source), m_mainWindow(mainWindow) {
    setObjectName("lblLinkHealth");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setContentsMargins(4, 0, 4, 0);
    setCursor(Qt::PointingHandCursor);
    setText(QString::fromUtf8("\u25CF Link"));
    // This applies the grey of the initial Offline state before the first refresh.
    showIndicator(m_indicator);
}

void LinkHealthIndicator::refresh() {
    const core::LinkIndicator now = m_source.look().indicator;
    // Comparing first avoids setting the style sheet again on every poll tick when the state has
    // not changed.
    if (now != m_indicator) showIndicator(now);
}

void LinkHealthIndicator::showIndicator(core::LinkIndicator indicator) {
    m_indicator = indicator;
    setStyleSheet("QLabel { color: " + indicatorColour(indicator) + "; }");
}

// The summary is made when the tooltip is asked for, so the figures it shows are current and
// nothing is spent on it meanwhile.
bool LinkHealthIndicator::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const core::LinkHealthReport report = m_source.look();
        // The tooltip's look may see a new state before the next refresh, so the dot is updated
        // here too, keeping its colour in step with the summary.
        if (report.indicator != m_indicator) showIndicator(report.indicator);
        setToolTip(QString::fromStdString(core::healthSummary(report)) +
                   "\nClick for View > Link Health.");
    }
    return QLabel::event(event);
}

void LinkHealthIndicator::mousePressEvent(QMouseEvent* event) {
    // Only the left button opens the window, and that press is not passed on; other buttons get
    // the label's usual handling.
    if (event->button() == Qt::LeftButton) {
        showWindow();
        return;
    }
    QLabel::mousePressEvent(event);
}

void LinkHealthIndicator::showWindow() {
    // m_window is a QPointer, so it reads null once the window has been destroyed.
    widgets::showToolWindow(m_window, [this] { return new frmLinkHealth(m_source, m_mainWindow); });
}

}  // namespace varnox::shell
