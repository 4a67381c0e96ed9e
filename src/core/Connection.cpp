/*
 * Keeps the link's OnlineMode, the mode shown to the observer and the watch for a lost board in
 * step. Every mode change goes through setMode and applyMode: the port is opened or closed, the
 * mode reached is recorded and shown, and followLoss decides whether the change was a loss of the
 * link. Holds are move-only objects that add to two counters; the observer hears only when a
 * counter leaves or returns to zero.
 */
#include "Connection.h"

#include "CommSettingsFile.h"

namespace varnox::core {

Connection::Hold::Hold(Connection& connection, HoldOff what)
    : m_connection(&connection), m_what(what) {
    // The hold takes effect as soon as it is built. The move constructor empties the source, so
    // only one destructor releases it.
    m_connection->take(m_what);
}

Connection::Hold::Hold(Hold&& other) noexcept
    : m_connection(other.m_connection), m_what(other.m_what) {
    other.m_connection = nullptr;
}

Connection::Hold::~Hold() {
    if (m_connection != nullptr) m_connection->release(m_what);
}

Connection::Connection(link::RSComm& link, link::SerialPort& port, link::Prompter& prompter)
    : m_link(link), m_port(port), m_prompter(prompter), m_watch(link.clock()) {
    // m_reconnect starts true, so the link does not ask on a lost device until reconnecting is
    // turned off.
    m_link.setAskOnDeviceLoss(!m_reconnect);
}

// ---- modes -----------------------------------------------------------------------------------

void Connection::goOnline() {
    setMode(true);
}

void Connection::goOnlineAfresh() {
    // Without clearing it, applyMode would drop OnlineMode again at its end even after a good
    // open.
    m_link.CommError = false;
    setMode(true);
}

void Connection::goOffline() {
    setMode(false);
}

void Connection::chooseOffline() {
    m_watch.stop();
    m_loss.reset();
    // Syncing the failure count before closing stops followLoss from treating failures that came
    // before the user's choice as a loss.
    m_failuresSeen = m_link.failureCount();
    setMode(false);
}

void Connection::toggleMode() {
    if (m_link.OnlineMode) {
        // Going through chooseOffline means a user toggle also ends any watch for the board.
        chooseOffline();
    } else {
        setMode(true);
    }
}

void Connection::setMode(bool online) {
    m_link.OnlineMode = online;
    applyMode();
}

// The mode shown is the one the link reached; a link that failed on the way is OFFLINE
// from then on.
void Connection::applyMode() {
    const bool wasOnline = m_appliedOnline;
    if (m_link.OnlineMode) {
        OpenRSComm(m_link, m_port);
    } else {
        // The observer is told while the port is still open, so a window can still reach the
        // board.
        if (m_observer != nullptr) m_observer->linkClosing();
        m_link.CloseRSComm();
    }
    m_appliedOnline = m_link.OnlineMode;
    followLoss(wasOnline);
    if (m_observer != nullptr) m_observer->modeApplied(m_link.OnlineMode);
    // This happens after the observer was told, so the mode shown is the one reached, while a
    // failed link is OFFLINE from here on.
    if (m_link.CommError) m_link.OnlineMode = false;
}

void Connection::followLoss(bool wasOnline) {
    if (m_link.OnlineMode) {
        m_loss.reset();
        m_watch.stop();
    } else if (wasOnline && m_link.failureCount() != m_failuresSeen) {
        m_loss = lossOf(m_link, m_port);
        if (m_loss && m_reconnect) m_watch.start();
    }
    m_failuresSeen = m_link.failureCount();
}

// ---- reconnecting ----------------------------------------------------------------------------

void Connection::setReconnectAutomatically(bool on) {
    m_reconnect = on;
    m_link.setAskOnDeviceLoss(!on);
    if (!on) {
        m_watch.stop();
    } else if (m_loss && !m_link.OnlineMode) {
        m_watch.start();
    }
}

bool Connection::lookForBoard() {
    // While the link is busy or held, the call returns without probing.
    if (!m_watch.watching() || m_link.Busy() || windowsHeld() || pollHeld()) return false;
    if (m_watch.look(m_link, m_port) != ReconnectWatch::Look::Answered) return false;
    goOnline();
    // Gone again between the probe and the open: the watch goes on.
    if (!m_link.OnlineMode && m_loss && m_reconnect) m_watch.start();
    return m_link.OnlineMode;
}

bool Connection::offlineIfLinkFailed() {
    if (!m_link.CommError) return false;
    goOffline();
    return true;
}

bool Connection::cableOnPort(CablePort port) {
    const CableCheck check = checkCablePort(m_link, m_prompter, port);
    // Any other result leaves the mode alone and answers false.
    if (check == CableCheck::Cancelled) goOffline();
    return check == CableCheck::OnPort;
}

void Connection::closeForSettings() {
    // applyMode is not called, so the mode shown, the loss and the watch stay as they are.
    m_link.CloseRSComm();
}

bool Connection::reopenAfterSettings() {
    OpenRSComm(m_link, m_port);
    return m_link.OnlineMode;
}

// ---- holds -----------------------------------------------------------------------------------

Connection::Hold Connection::hold(HoldOff what) {
    return Hold(*this, what);
}

void Connection::take(HoldOff what) {
    // All counts in both counters. The post-increment test tells the observer only on a counter's
    // first hold, and release tells it on the last.
    if (what != HoldOff::Poll && m_windowHolds++ == 0 && m_observer != nullptr) {
        m_observer->windowsHeld(true);
    }
    if (what != HoldOff::Windows && m_pollHolds++ == 0 && m_observer != nullptr) {
        m_observer->pollHeld(true);
    }
}

void Connection::release(HoldOff what) {
    if (what != HoldOff::Poll && --m_windowHolds == 0 && m_observer != nullptr) {
        m_observer->windowsHeld(false);
    }
    if (what != HoldOff::Windows && --m_pollHolds == 0 && m_observer != nullptr) {
        m_observer->pollHeld(false);
    }
}

}  // namespace varnox::core
