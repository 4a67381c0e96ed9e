#include "Connection.h"

#include "CommSettingsFile.h"

namespace varnox::core {

Connection::Hold::Hold(Connection& connection, HoldOff what)
    : m_connection(&connection), m_what(what) {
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
    : m_link(link), m_port(port), m_prompter(prompter) {}

// ---- modes -----------------------------------------------------------------------------------

void Connection::goOnline() {
    setMode(true);
}

void Connection::goOnlineAfresh() {
    m_link.CommError = false;
    setMode(true);
}

void Connection::goOffline() {
    setMode(false);
}

void Connection::toggleMode() {
    setMode(!m_link.OnlineMode);
}

void Connection::setMode(bool online) {
    m_link.OnlineMode = online;
    applyMode();
}

// The mode shown is the one the link reached; a link that failed on the way is OFFLINE
// from then on.
void Connection::applyMode() {
    if (m_link.OnlineMode) {
        OpenRSComm(m_link, m_port);
    } else {
        if (m_observer != nullptr) m_observer->linkClosing();
        m_link.CloseRSComm();
    }
    if (m_observer != nullptr) m_observer->modeApplied(m_link.OnlineMode);
    if (m_link.CommError) m_link.OnlineMode = false;
}

bool Connection::offlineIfLinkFailed() {
    if (!m_link.CommError) return false;
    goOffline();
    return true;
}

bool Connection::cableOnPort(CablePort port) {
    const CableCheck check = checkCablePort(m_link, m_prompter, port);
    if (check == CableCheck::Cancelled) goOffline();
    return check == CableCheck::OnPort;
}

void Connection::closeForSettings() {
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
