#include "LiveWindow.h"

#include <QCloseEvent>

#include "widgets/EntryBox.h"
#include "widgets/SteadyLabel.h"

namespace varnox::screens {

LiveWindow::LiveWindow(shell::ShellContext& context, const QString& objectName,
                       const QString& caption, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(objectName);
    setWindowTitle(caption);
    cmdDefault = widgets::createFocusSink(this);
    m_loop = new widgets::ServiceLoop(
        context.link, [this] { return firstOrNextStep(); }, this);
    // Offline the window shows the record: a change is shown now, not after the rest.
    connect(&context.state, &shell::ProgramState::workingSetupChanged, m_loop,
            &widgets::ServiceLoop::wake);
}

// The activation is the loop's first step, so that it runs once the window switch that
// showed the window is complete, and a box it raises is like any other step's.
widgets::ServiceLoop::Pace LiveWindow::firstOrNextStep() {
    if (m_activated) return serviceStep();
    m_activated = true;
    activate();
    return widgets::ServiceLoop::Pace::Continue;
}

void LiveWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Laid out and shown by now: the values its passes change are held steady.
    widgets::holdMarkedLabelsSteady(this);
    if (!m_activated && !m_loop->running()) m_loop->start();
}

void LiveWindow::closeEvent(QCloseEvent* event) {
    m_loop->stop();
    unload();
    if (!m_loop->inStep()) {
        event->accept();
        return;
    }
    // A step is still on the stack below an open message box: the window goes once the
    // step has returned.
    event->ignore();
    connect(
        m_loop, &widgets::ServiceLoop::stepFinished, this,
        [this] {
            if (QWidget* frame = parentWidget()) {
                frame->close();
            } else {
                close();
            }
        },
        Qt::QueuedConnection);
}

bool LiveWindow::linkAlertedSinceLastLook() {
    const link::RSComm& link = m_context.link;
    const bool alerted = link.CommErrorAlert || link.alertCount() != m_alertsSeen;
    m_alertsSeen = link.alertCount();
    return alerted;
}

}  // namespace varnox::screens
