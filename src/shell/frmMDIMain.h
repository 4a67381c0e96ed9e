#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "ConnectionAdapter.h"
#include "LinkHealthIndicator.h"
#include "ProgramState.h"
#include "ReconnectTimer.h"
#include "ReportCommands.h"
#include "SetupFileCommands.h"
#include "ShellContext.h"
#include "TransferCommands.h"
#include "WindowFactory.h"
#include "core/AlarmPoll.h"
#include "core/Journal.h"
#include "core/ShiftLog.h"
#include "link/Clock.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace varnox::shell {

class HelpViewer;
class ProgramDownloadCommand;
class frmAbout;
class frmChangeJournal;
class frmTrafficMonitor;
class frmShiftHistory;

// What the main window is given by the program (or a test): the platform's services and
// the serial port control that the link opens.
struct MainWindowPlatform {
    core::Places places;
    link::Prompter& prompter;
    widgets::FileDialogs& dialogs;
    link::Clock& clock;
    link::EventPump& events;
    link::SerialPort& serialPort;
};

// The main window: a frame whose client area shows one machine screen at a time. It owns
// the link, the program-wide state, the background poll and the child windows, runs
// start-up and shutdown, and carries the menus.
class frmMDIMain : public QMainWindow {
    Q_OBJECT

public:
    static inline const QString BaseCaption = QStringLiteral("VARNOX - ");

    frmMDIMain(MainWindowPlatform platform, WindowFactory windows, QWidget* parent = nullptr);
    ~frmMDIMain() override;

    // Opens or closes the link as its OnlineMode says, and shows the mode.
    void ApplyOnlineMode() { m_connection.applyMode(); }
    void ShowChild(ChildWindow which);

    int CurrentChild() const { return m_state.ActiveChild; }
    bool MainLoaded() const { return m_mainLoaded; }
    QWidget* childWindow() const;
    ProgramState& state() { return m_state; }
    link::RSComm& link() { return *m_link; }
    core::Connection& connection() { return m_connection; }
    core::ProgramTransfer& programs() { return m_programs; }
    SetupFileCommands& files() { return m_files; }
    TransferCommands& transfers() { return m_transfers; }
    ReportCommands& reports() { return m_reports; }
    ShellContext& context() { return m_context; }
    core::Journal& journal() { return m_journal; }

signals:
    // Shutdown has run; the program ends (the about box and help viewer close too).
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QMenu* buildFileMenu();
    QMenu* buildEditMenu();
    QMenu* buildViewMenu();
    QMenu* buildWindowMenu();
    void buildHelpMenu();
    void buildStatusBar();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut, std::function<void()> command);
    std::function<void()> afterEdit(std::function<void()> command);

    void showMode(bool online);
    QAction* addToggle(QMenu* menu, const QString& name, const QString& caption, bool& setting);
    void toggleOfflineEditing();
    void toggleReconnect();
    void showCommPortWindow();
    void showCompareWindow();
    void showTargetBoard();
    void showHelpTopics();
    void showAbout();
    void showChangeJournal();
    void buildLinkHealthIndicator();
    void showTrafficMonitor();
    void showShiftHistory();
    void showTrends();
    void journalFailed(const std::string& reason);
    void updateCaption();
    void updateClockPanels();
    void pollTick();
    // Shutdown: false when the user chose Cancel at the save question.
    bool shutdown();
    void unloadChild();
    void checkChildMenu(int number, bool checked);

    MainWindowPlatform m_platform;
    WindowFactory m_windows;
    ProgramState m_state;
    // Before the link, which tells it of every write until the link is gone.
    core::Journal m_journal;
    core::ShiftLog m_shiftLog;
    std::unique_ptr<link::RSComm> m_link;
    core::Connection m_connection;
    ConnectionAdapter m_connectionAdapter;
    core::ProgramTransfer m_programs;
    ShellContext m_context;
    SetupFileCommands m_files;
    TransferCommands m_transfers;
    ReportCommands m_reports;
    core::AlarmPoll m_poll;
    // A child, so tests find its timer; a member, so it goes before the connection.
    ReconnectTimer m_reconnectTimer{m_connection, this};

    QMdiArea* m_mdiArea = nullptr;
    QPointer<QMdiSubWindow> m_child;
    bool m_mainLoaded = false;
    bool m_shutDown = false;
    // Shutdown holds the board for good: neither the poll nor a window's loop takes it again.
    std::optional<core::Connection::Hold> m_shutdownHold;

    QTimer* tmrBackgroungUpdate = nullptr;
    std::unique_ptr<ProgramDownloadCommand> m_programDownload;
    QTimer m_clockTimer;
    qint64 m_clockMinute = -1;  // the minute of the epoch the clock panels show
    std::array<QLabel*, 4> m_panels{};
    std::array<QAction*, 5> m_childMenus{};
    QAction* m_mnuViewOnline = nullptr;
    // Compare with Board reads the board, so it is there only while ONLINE.
    QAction* m_mnuFileCompare = nullptr;
    QAction* m_mnuViewOffline = nullptr;
    QAction* m_mnuEditOfflineEditing = nullptr;
    QAction* m_mnuEditReconnect = nullptr;
    QPointer<HelpViewer> m_helpViewer;
    QPointer<frmAbout> m_about;
    QPointer<frmChangeJournal> m_changeJournal;
    std::unique_ptr<LinkHealthSource> m_linkHealth;
    LinkHealthIndicator* m_linkHealthIndicator = nullptr;
    // Listens to the link while it exists, so it goes before the link does.
    QPointer<frmTrafficMonitor> m_trafficMonitor;
    QPointer<frmShiftHistory> m_shiftHistory;
    QPointer<QWidget> m_trends;
};

}  // namespace varnox::shell
