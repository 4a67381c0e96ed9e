#pragma once

#include <QLabel>
#include <array>

#include "BoardWindow.h"

class QGroupBox;
class QTextEdit;

namespace varnox::widgets {
class UpDownArrows;
}  // namespace varnox::widgets

namespace varnox::screens {

// "Main Display": the machine's production figures and PMT values, live from the board
// while ONLINE (cable on the PROG PORT) and from the set-up record, greyed, while OFFLINE;
// the system message of the background poll; alarm reset, PMT calibration and the gain and
// reject threshold steps.
class frmMain : public BoardWindow {
    Q_OBJECT

public:
    static constexpr int BoxCount = 7;

    explicit frmMain(shell::ShellContext& context, QWidget* parent = nullptr);

protected:
    void enableOnline() override;
    void showOffline() override;
    void offlinePass() override;
    int firstPassItem() const override { return 0; }
    int lastPassItem() const override { return BoxCount - 1; }
    bool readPassItem(int box) override;

private:
    void buildControls();
    QGroupBox* valueFrame(int frame, const QString& caption, int box);
    QGroupBox* pmtFrame();
    void setControlsEnabled(bool enabled);
    void showSystemMessage();
    QString offlineText(int box) const;

    void alarmReset();
    void calibratePmt();
    void stepPressed(int box, int delta);

    QTextEdit* txtMessageDisplay = nullptr;
    std::array<QGroupBox*, 4> fraDisplay{};
    std::array<QLabel*, 4> lblDescription{};
    std::array<QLabel*, BoxCount> lblDisplay{};
    std::array<widgets::UpDownArrows*, 2> m_steps{};  // updSetup(3), updSetup(6)
    QPushButton* cmdCalibratePMT = nullptr;
    QPushButton* cmdAlarmReset = nullptr;
};

}  // namespace varnox::screens
