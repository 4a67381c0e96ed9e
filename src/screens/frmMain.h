#pragma once

#include <QLabel>
#include <array>

#include "LiveWindow.h"

class QGroupBox;
class QTextEdit;

namespace varnox::shell {
class UpDownArrows;
}

namespace varnox::screens {

// "Main Display": the machine's production figures and PMT values, live from the board
// while ONLINE (cable on the PROG PORT) and from the set-up record, greyed, while OFFLINE;
// the system message of the background poll; alarm reset, PMT calibration and the gain and
// reject threshold steps.
class frmMain : public LiveWindow {
    Q_OBJECT

public:
    static constexpr int BoxCount = 7;

    explicit frmMain(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void activate() override;
    shell::ServiceLoop::Pace serviceStep() override;

private:
    void buildControls();
    QGroupBox* valueFrame(int frame, const QString& caption, int box);
    QGroupBox* pmtFrame();

    shell::ServiceLoop::Pace cycleStart();
    shell::ServiceLoop::Pace passStep();
    void onlineEnabling();
    void offlineDisabling();
    void offlinePass();
    void setControlsEnabled(bool enabled);
    void showSystemMessage();
    // Reads the box's cell and shows it; false when the pass must stop.
    bool readBox(int box);
    QString offlineText(int box) const;

    void alarmReset();
    void calibratePmt();
    void stepPressed(int box, int delta);

    bool m_portOk = false;
    bool m_offlineShown = false;
    int m_passBox = -1;  // the next box of the online pass; -1 at the start of a cycle

    QTextEdit* txtMessageDisplay = nullptr;
    std::array<QGroupBox*, 4> fraDisplay{};
    std::array<QLabel*, 4> lblDescription{};
    std::array<QLabel*, BoxCount> lblDisplay{};
    std::array<shell::UpDownArrows*, 2> m_steps{};  // updSetup(3), updSetup(6)
    QPushButton* cmdCalibratePMT = nullptr;
    QPushButton* cmdAlarmReset = nullptr;
    QString m_shownMessage;
};

}  // namespace varnox::screens
