#pragma once

#include <QObject>
#include <QTimer>

#include "core/Connection.h"

namespace varnox::shell {

// Looks for the board about once a second while the connection watches for it after a loss
// (core::Connection::lookForBoard decides what a look does); stopped otherwise, so an OFFLINE
// program that is not watching runs no timer. A look waits while a modal window is up (the
// comm port window, a message box), which owns the port meanwhile.
class ReconnectTimer final : public QObject {
    Q_OBJECT

public:
    static constexpr int intervalMs = 1000;

    explicit ReconnectTimer(core::Connection& connection, QObject* parent = nullptr);

    // Runs while the connection watches, and not otherwise.
    void follow();
    const QTimer& timer() const { return m_timer; }

private:
    void look();

    core::Connection& m_connection;
    QTimer m_timer;
};

}  // namespace varnox::shell
