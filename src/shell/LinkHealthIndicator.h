#pragma once

#include <QLabel>
#include <QPointer>

#include "core/LinkHealth.h"
#include "link/RSComm.h"
#include "link/SerialPort.h"

namespace varnox::shell {

class frmLinkHealth;

// The link's counts as the program shows them: looked at by the status bar's indicator on the
// background poll's tick and by the Link Health window while it is shown.
class LinkHealthSource {
public:
    LinkHealthSource(link::RSComm& link, const link::SerialPort& port, const link::Clock& clock)
        : m_link(link), m_port(port), m_health(clock) {}

    core::LinkHealthReport look() {
        return m_health.look(m_link.statistics(), {m_link.OnlineMode, m_link.CommError},
                             m_port.settings());
    }
    void reset() { m_link.resetStatistics(); }

private:
    link::RSComm& m_link;
    const link::SerialPort& m_port;
    core::LinkHealth m_health;
};

// The status bar's link indicator (`lblLinkHealth`): a dot, grey OFFLINE, green while answers
// flow, amber after trouble in the last minute, red without answers. Its tooltip sums the
// figures up; a click opens View > Link Health. It is redrawn only when its colour changes.
class LinkHealthIndicator : public QLabel {
    Q_OBJECT

public:
    LinkHealthIndicator(LinkHealthSource& source, QWidget* mainWindow, QWidget* parent = nullptr);

    // Looks at the link again (cheap: no board access).
    void refresh();
    core::LinkIndicator indicator() const { return m_indicator; }
    // Opens the Link Health window, or brings the open one to the front.
    void showWindow();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showIndicator(core::LinkIndicator indicator);

    LinkHealthSource& m_source;
    QWidget* m_mainWindow;
    QPointer<frmLinkHealth> m_window;
    core::LinkIndicator m_indicator = core::LinkIndicator::Offline;
};

// The colour the indicator and the window show for a state ("#1f9d2f" for answers flowing).
QString indicatorColour(core::LinkIndicator indicator);

}  // namespace varnox::shell
