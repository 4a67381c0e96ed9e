#pragma once

#include <QList>
#include <QPointer>
#include <functional>

#include "ProgramState.h"
#include "core/Connection.h"
#include "widgets/ServiceLoop.h"

class QTimer;
class QWidget;

namespace varnox::shell {

// What the connection does to the main window: the shown window lowers its raised flags
// before the link closes, the mode goes to the status bar and the View menu, and a hold
// pauses the service loops running when it began (a modal window opened under the hold runs
// its own loop over it) or stops the background poll, until it ends.
class ConnectionAdapter final : public core::ConnectionObserver {
public:
    // `mainWindow` holds the windows whose loops a hold pauses; `showMode` shows ONLINE or
    // OFFLINE.
    ConnectionAdapter(ProgramState& state, QWidget* mainWindow,
                      std::function<void(bool online)> showMode);

    void setPollTimer(QTimer* poll) { m_poll = poll; }

    void linkClosing() override;
    void modeApplied(bool online) override;
    void windowsHeld(bool held) override;
    void pollHeld(bool held) override;

private:
    ProgramState& m_state;
    QWidget* m_mainWindow;
    std::function<void(bool)> m_showMode;
    QTimer* m_poll = nullptr;
    QList<QPointer<widgets::ServiceLoop>> m_pausedLoops;
};

}  // namespace varnox::shell
