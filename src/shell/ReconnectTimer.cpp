#include "ReconnectTimer.h"

#include <QApplication>

namespace varnox::shell {

ReconnectTimer::ReconnectTimer(core::Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_timer(this) {
    m_timer.setObjectName("tmrReconnect");
    m_timer.setInterval(intervalMs);
    // A coarse timer may fire early, and a look that is not due yet waits a whole tick more.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReconnectTimer::look);
}

void ReconnectTimer::follow() {
    if (!m_connection.watching()) {
        m_timer.stop();
    } else if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void ReconnectTimer::look() {
    if (QApplication::activeModalWidget() == nullptr) m_connection.lookForBoard();
    follow();
}

}  // namespace varnox::shell
