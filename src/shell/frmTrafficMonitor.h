#pragma once

#include <QDialog>
#include <QTimer>
#include <array>

#include "core/TrafficRecorder.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace varnox::link {
class Prompter;
class RSComm;
}  // namespace varnox::link
namespace varnox::widgets {
class FileDialogs;
}

namespace varnox::shell {

class TrafficKindFilter;
class TrafficTableModel;

// View > Traffic Monitor: the link's traffic decoded into transactions (time, kind, text,
// bytes), the bytes of the chosen one with their times, a filter by kind, Pause, Clear, Find
// and Save. It listens to the link only while it exists; the link's path only decodes into
// the ring, and the table catches up on a timer while the window is shown. Pause freezes the
// table while the recording goes on, so nothing is missed when it resumes (as far as the ring
// reaches back).
class frmTrafficMonitor : public QDialog {
    Q_OBJECT

public:
    frmTrafficMonitor(link::RSComm& link, widgets::FileDialogs& dialogs, link::Prompter& prompter,
                      QWidget* parent = nullptr);
    ~frmTrafficMonitor() override;

    const core::TrafficRing& ring() const { return m_recorder.ring(); }
    // Brings the table up to the ring now (the timer does so while the window is shown).
    void catchUp();

signals:
    // The table has caught up with the ring.
    void caughtUp();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    QLayout* buildKindRow();
    QLayout* buildCommandRow();
    void find(bool forward);
    void save();
    void clear();
    void showBytesOfCurrent();
    void showStatus();
    QString timeText(link::Duration at) const;

    link::RSComm& m_link;
    widgets::FileDialogs& m_dialogs;
    link::Prompter& m_prompter;
    core::TrafficRecorder m_recorder;
    // The link's clock and the wall clock at the same moment, for the times shown.
    link::Duration m_linkOrigin;
    long long m_wallOriginMs;
    QTimer m_catchUpTimer;
    TrafficTableModel* m_model = nullptr;
    TrafficKindFilter* m_filter = nullptr;

    QTableView* grdTraffic = nullptr;
    QPlainTextEdit* txtTrafficBytes = nullptr;
    std::array<QCheckBox*, core::trafficKindCount> chkTrafficKind{};
    QPushButton* cmdPause = nullptr;
    QPushButton* cmdClear = nullptr;
    QLineEdit* txtFind = nullptr;
    QPushButton* cmdFindNext = nullptr;
    QPushButton* cmdFindPrevious = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblTrafficStatus = nullptr;
};

}  // namespace varnox::shell
