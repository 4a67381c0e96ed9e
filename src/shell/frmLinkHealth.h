#pragma once

#include <QDialog>
#include <QTimer>
#include <map>
#include <optional>
#include <string>

#include "LinkHealthIndicator.h"

class QLabel;
class QPushButton;

namespace varnox::shell {

// View > Link Health: the link's counts, its exchange rate against the wire limit of the set
// speed and the age of the last answer, refreshed every second while the window is shown (no
// timer runs while it is hidden). Reset zeroes the counts.
class frmLinkHealth : public QDialog {
    Q_OBJECT

public:
    frmLinkHealth(LinkHealthSource& source, QWidget* parent = nullptr);

    // Looks at the link and shows what it found.
    void refresh();

signals:
    // The window shows the link as it was just looked at.
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void reset();

    LinkHealthSource& m_source;
    QTimer* tmrLinkHealth = nullptr;
    // The value label of each row, by its key.
    std::map<std::string, QLabel*> m_values;
    std::optional<core::LinkIndicator> m_shownIndicator;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdClose = nullptr;
};

}  // namespace varnox::shell
