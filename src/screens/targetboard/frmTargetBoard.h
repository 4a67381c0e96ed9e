#pragma once

#include <QDateTime>
#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "ProgramOnDisk.h"
#include "core/TargetBoardStatus.h"
#include "shell/ShellContext.h"
#include "shell/TargetBoardWindow.h"
#include "widgets/ServiceLoop.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace varnox::widgets {
class EntryBox;
class UpDownArrows;
}  // namespace varnox::widgets

namespace varnox::screens {

// "Target Board Interface": the board's fault and network error codes with their texts and a
// corrective action, the program identity on disk beside the one in the board, the network
// address(es) and, on boards with a real-time clock, the board's time and date. Modal; it
// tries to go ONLINE when it opens and keeps itself current until Ok. The board's status and
// its commands are core::TargetBoardStatus; the window's timer steps it and shows it.
class frmTargetBoard : public shell::TargetBoardWindow {
    Q_OBJECT

public:
    static constexpr int RowCount = core::TargetBoardStatus::RowCount;
    static constexpr int CodeCount = core::TargetBoardStatus::CodeCount;
    using PcClock = std::function<QDateTime()>;

    explicit frmTargetBoard(shell::ShellContext& context, QWidget* parent = nullptr);
    ~frmTargetBoard() override;

    // Prepares the window for the program file and shows it modally until it closes.
    void InitializeForm(const std::filesystem::path& TavrinFile) override;
    // Prepares the window for the program file; false (after telling the user) when the
    // program's files cannot be read, and the window must not be shown.
    bool prepare(const std::filesystem::path& TavrinFile);
    // The PC's date and time; tests fix it.
    void setPcClock(PcClock clock) { m_pcClock = std::move(clock); }
    widgets::ServiceLoop& loop() { return *m_loop; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* faultsPage();
    QFrame* identityPage();
    QFrame* networkPage();
    QFrame* clockPage();
    QFrame* page(int tab, const QString& caption);
    QGroupBox* group(int index, const QString& caption);
    QLabel* label(const QString& name, const QString& caption);
    void addRow(int row, const QString& caption, int minimum, int maximum);
    void showTab(int tab);

    void applyBoardType();
    void setRowEnabled(int row, bool enabled);
    void setClockControlsEnabled(bool enabled);
    bool rowInUse(int row) const;

    widgets::ServiceLoop::Pace serviceStep();
    void showStep(const core::TargetBoardStatus::Step& done);
    void showPassBegun();
    void showCode(int index);
    void showFaultSlot();
    void showCodeTexts();
    void showIdentityByte(int j);
    void showOffline();
    void updatePcClock();

    void goOnline();
    void closeWindow();
    void resetFaults();
    void setToCurrentTime();
    void setToCurrentDate();

    shell::ShellContext& m_context;
    core::TargetBoardStatus m_status;
    widgets::ServiceLoop* m_loop = nullptr;
    PcClock m_pcClock;

    QTabBar* tabTargetBoard = nullptr;
    std::array<QFrame*, 4> fraTargetBoard{};
    std::array<QGroupBox*, 5> fraDescription{};
    std::array<QLabel*, CodeCount> lblTargetBoard{};
    std::array<QLineEdit*, CodeCount> txtTargetBoard{};
    QPlainTextEdit* txtCorrectiveAction = nullptr;
    std::array<QLabel*, 5> lblRevIdentOnDisk{};
    std::array<QLabel*, 3> lblRevIdentInPLC{};
    QLabel* lblNetworkAddComment = nullptr;
    std::array<QLabel*, RowCount> lblSetupDesc{};
    std::array<widgets::EntryBox*, RowCount> txtSetup{};
    std::array<widgets::UpDownArrows*, RowCount> updSetup{};
    QLabel* lblTargetBoardTime = nullptr;
    QLabel* lblTargetBoardDate = nullptr;
    QLabel* lblCurrTime = nullptr;
    QLabel* lblCurrDate = nullptr;
    QPushButton* cmdSetToCurrTime = nullptr;
    QPushButton* cmdSetToCurrDate = nullptr;
    QPushButton* cmdResetFaults = nullptr;
    QPushButton* cmdGoOnline = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdDefault = nullptr;

    ProgramOnDisk m_disk;
    bool m_open = false;
    std::array<bool, RowCount> m_rowShown{};
    std::optional<QDateTime> m_shownSecond;
};

}  // namespace varnox::screens
