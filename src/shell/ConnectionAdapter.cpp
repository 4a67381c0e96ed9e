/*
 * Relays the connection's notices to the shared program state as signals, and carries out holds by
 * pausing the main window's service loops or by stopping the poll timer.
 */
#include "ConnectionAdapter.h"

#include <QTimer>
#include <QWidget>
#include <utility>

namespace varnox::shell {

ConnectionAdapter::ConnectionAdapter(ProgramState& state, QWidget* mainWindow,
                                     std::function<void(bool online)> showMode)
    : m_state(state), m_mainWindow(mainWindow), m_showMode(std::move(showMode)) {}

void ConnectionAdapter::linkClosing() {
    emit m_state.linkClosing();
}

void ConnectionAdapter::modeApplied(bool online) {
    if (m_showMode) m_showMode(online);
    emit m_state.onlineModeChanged(online);
}

// A paused loop waits, its timer stopped; resumed, it runs its next step at once.
void ConnectionAdapter::windowsHeld(bool held) {
    emit m_state.windowsHeldChanged(held);
    if (held) {
        // findChildren searches recursively by default, so loops in nested windows are paused too,
        // and each one is remembered so that only these are resumed.
        for (widgets::ServiceLoop* loop : m_mainWindow->findChildren<widgets::ServiceLoop*>()) {
            loop->pause();
            m_pausedLoops.append(loop);
        }
        return;
    }
    // The list is emptied before resuming, so a second release resumes nothing; a loop destroyed
    // during the hold reads null through its QPointer and is skipped.
    const QList<QPointer<widgets::ServiceLoop>> paused = std::exchange(m_pausedLoops, {});
    for (const QPointer<widgets::ServiceLoop>& loop : paused) {
        if (loop) loop->resume();
    }
}

void ConnectionAdapter::pollHeld(bool held) {
    // Until setPollTimer has been called, a poll hold does nothing.
    if (m_poll == nullptr) return;
    if (held) {
        m_poll->stop();
    } else {
        m_poll->start();
    }
}

}  // namespace varnox::shell
