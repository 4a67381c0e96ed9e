#pragma once

#include <QDateTime>
#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ProgramOnDisk.h"
#include "shell/ServiceLoop.h"
#include "shell/ShellContext.h"
#include "shell/TargetBoardWindow.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace varnox::core {
class CodeTextFile;
}

namespace varnox::shell {
class EntryBox;
class UpDownArrows;
}  // namespace varnox::shell

namespace varnox::screens {

// "Target Board Interface": the board's fault and network error codes with their texts and a
// corrective action, the program identity on disk beside the one in the board, the network
// address(es) and, on boards with a real-time clock, the board's time and date. Modal; it
// tries to go ONLINE when it opens and keeps itself current until Ok.
class frmTargetBoard : public QDialog, public shell::TargetBoardWindow {
    Q_OBJECT

public:
    static constexpr int RowCount = 8;
    static constexpr int CodeCount = 6;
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
    shell::ServiceLoop& loop() { return *m_loop; }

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

    shell::ServiceLoop::Pace serviceStep();
    shell::ServiceLoop::Pace firstPassStep();
    shell::ServiceLoop::Pace pollStep();
    void beginFirstPass();
    void readCode(int index);
    void showCodeTexts();
    void readIdentityByte(int j);
    void finishFirstPass();
    void showCodeText(core::CodeTextFile& file, int index);
    void showOffline();
    void updatePcClock();

    void goOnline();
    void closeWindow();
    void resetFaults();
    void setToCurrentTime();
    void setToCurrentDate();
    void writeRow(int row, long long value);
    void writeUnlessFailed(const char* address, int value);
    bool linkFailed() const;

    shell::ShellContext& m_context;
    shell::ServiceLoop* m_loop = nullptr;
    PcClock m_pcClock;
    std::unique_ptr<core::CodeTextFile> m_faultTexts;
    std::unique_ptr<core::CodeTextFile> m_commTexts;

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
    std::array<shell::EntryBox*, RowCount> txtSetup{};
    std::array<shell::UpDownArrows*, RowCount> updSetup{};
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
    bool m_onlineBuilt = false;
    bool m_offlineBuilt = false;
    std::array<bool, RowCount> m_rowShown{};
    std::array<std::string, CodeCount> m_codes{};
    int m_passItem = 0;  // the next step of the first pass
    int m_pollRow = 0;   // the next row of the settings poll
    std::optional<QDateTime> m_shownSecond;
};

// The corrective action for the last fault's value.
QString correctiveAction(int lastFault);

}  // namespace varnox::screens
