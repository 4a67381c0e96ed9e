#include "frmMDIMain.h"

#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTime>

#include "HelpViewer.h"
#include "ProgramDownloadCommand.h"
#include "TargetBoardCommand.h"
#include "frmAbout.h"
#include "frmChangeJournal.h"
#include "frmCompare.h"
#include "frmSetupComm.h"
#include "frmShiftHistory.h"
#include "frmTrafficMonitor.h"
#include "widgets/ControlNames.h"
#include "widgets/EntryBox.h"
#include "widgets/NumberText.h"
#include "widgets/SteadyLabel.h"
#include "widgets/ToolWindow.h"
#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

enum Panel { StatusPanel = 0, ModePanel = 1, DatePanel = 2, TimePanel = 3 };

constexpr int pollIntervalMs = 500;
constexpr int clockIntervalMs = 1000;
// The size the window is laid out for; smaller screens get it maximised.
constexpr QSize designedSize(1024, 740);

struct ChildMenuItem {
    ChildWindow window;
    const char* caption;
};
const ChildMenuItem childMenuItems[] = {{ChildWindow::MainDisplay, "&1 Main Display"},
                                        {ChildWindow::Timing, "&2 Machine Timing"},
                                        {ChildWindow::DF1, "&3 Serial Communications"},
                                        {ChildWindow::ShiftData, "&4 Shift Data"},
                                        {ChildWindow::IOStates, "&5 I/O States"}};

}  // namespace

frmMDIMain::frmMDIMain(MainWindowPlatform platform, WindowFactory windows, QWidget* parent)
    : QMainWindow(parent),
      m_platform(platform),
      m_windows(std::move(windows)),
      m_journal(core::Journal::fileIn(platform.places.dataFolder())),
      m_shiftLog(core::ShiftLog::fileIn(platform.places.dataFolder())),
      m_link(std::make_unique<link::RSComm>(platform.places.commSettingsFile(), platform.prompter,
                                            platform.clock)),
      m_connection(*m_link, platform.serialPort, platform.prompter),
      m_connectionAdapter(m_state, this, [this](bool online) { showMode(online); }),
      m_programs(*m_link, m_connection, platform.prompter, platform.events),
      m_context{m_state,          *m_link,         m_connection,    platform.prompter,
                platform.dialogs, platform.events, platform.places, m_programs},
      m_files(m_state, platform.prompter, platform.dialogs, platform.events,
              platform.places.documentsFolder()),
      m_transfers(m_context, this),
      m_reports(m_context, this) {
    setObjectName("frmMDIMain");
    m_link->setWriteObserver(&m_journal);
    m_link->setDefaultWriteSource("VARNOX");
    m_journal.onFailure([this](const std::string& reason) { journalFailed(reason); });
    m_context.shiftLog = &m_shiftLog;
    // Told as the journal's failure is: once, after the shift change that found it.
    m_shiftLog.onFailure([this](const std::string& reason) { journalFailed(reason); });
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName("mdiArea");
    setCentralWidget(m_mdiArea);
    buildMenus();
    buildStatusBar();
    widgets::FitToScreen(this, designedSize, widgets::TooLarge::Maximise);
    connect(&m_state, &ProgramState::fileNameCaptionChanged, this, &frmMDIMain::updateCaption);

    ShowChild(ChildWindow::MainDisplay);
    m_files.initialise();
    m_files.FileNew();
    m_mainLoaded = true;

    tmrBackgroungUpdate = new QTimer(this);
    tmrBackgroungUpdate->setObjectName("tmrBackgroungUpdate");
    tmrBackgroungUpdate->setInterval(pollIntervalMs);
    connect(tmrBackgroungUpdate, &QTimer::timeout, this, &frmMDIMain::pollTick);
    tmrBackgroungUpdate->start();
    m_connectionAdapter.setPollTimer(tmrBackgroungUpdate);
    m_connection.setObserver(&m_connectionAdapter);
    m_programDownload = std::make_unique<ProgramDownloadCommand>(m_context, this);
}

frmMDIMain::~frmMDIMain() {
    m_connection.setObserver(nullptr);
    m_link->setWriteObserver(nullptr);
    tmrBackgroungUpdate->stop();
    delete m_trafficMonitor.data();
    delete m_child.data();
    // Before the state and the link it samples go.
    delete m_trends.data();
}

// ---- menus -----------------------------------------------------------------------------------

QAction* frmMDIMain::addItem(QMenu* menu, const QString& name, const QString& caption,
                             const QKeySequence& shortcut, std::function<void()> command) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [action, command = std::move(command)] {
        // Check items change only as their command says, not by the click itself.
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        if (command) command();
    });
    return action;
}

// A check item that shows and flips one of the program's switches.
QAction* frmMDIMain::addToggle(QMenu* menu, const QString& name, const QString& caption,
                               bool& setting) {
    QAction* action = addItem(menu, name, caption, {}, {});
    action->setCheckable(true);
    action->setChecked(setting);
    connect(action, &QAction::triggered, this, [action, &setting] {
        setting = !setting;
        action->setChecked(setting);
    });
    return action;
}

// File commands work on the set-up record, so a value typed but not yet committed goes in
// first, as leaving its entry would; a value the entry refuses stops the command.
std::function<void()> frmMDIMain::afterEdit(std::function<void()> command) {
    return [this, command = std::move(command)] {
        if (widgets::commitEditInProgress(this)) command();
    };
}

void frmMDIMain::buildMenus() {
    menuBar()->addMenu(buildFileMenu());
    menuBar()->addMenu(buildEditMenu());
    menuBar()->addMenu(buildViewMenu());
    menuBar()->addMenu(buildWindowMenu());
    QAction* pmt = menuBar()->addAction("&PMT");
    pmt->setObjectName("mnuPMT");
    connect(pmt, &QAction::triggered, this, [this] { ShowChild(ChildWindow::PMT); });
    buildHelpMenu();
}

QMenu* frmMDIMain::buildFileMenu() {
    auto* menu = new QMenu("&File", this);
    menu->setObjectName("mnuFile");
    addItem(menu, "mnuFileNew", "&New...", QKeySequence("Ctrl+N"),
            afterEdit([this] { m_files.FileNew(); }));
    addItem(menu, "mnuFileOpen", "&Open...", QKeySequence("Ctrl+O"),
            afterEdit([this] { m_files.FileOpen(); }));
    addItem(menu, "mnuFileSave", "&Save", QKeySequence("Ctrl+S"),
            afterEdit([this] { m_files.FileSave(); }));
    addItem(menu, "mnuFileSaveAs", "Save &As...", {}, afterEdit([this] { m_files.FileSaveAs(); }));
    menu->addSeparator();
    addItem(menu, "mnuFileExport", "Export Shift Data...", QKeySequence("Ctrl+X"),
            afterEdit([this] { m_transfers.ExportShiftData(); }));
    menu->addSeparator();
    const QString ports[2] = {"R6830 PROG Port", "K6230 CAL Port"};
    QMenu* upload = menu->addMenu("&Upload (save) Data");
    upload->menuAction()->setObjectName("mnuFileUpload");
    for (int i = 0; i < 2; ++i) {
        addItem(upload, widgets::indexed("mnuFileUploadData", i), ports[i], {},
                afterEdit([this, i] { m_transfers.UploadData(i); }));
    }
    addItem(menu, "mnuFileDownloadProgram", "Download &Program", {},
            afterEdit([this] { m_programDownload->SelectProgramFile(); }));
    QMenu* download = menu->addMenu("&Download Data");
    download->menuAction()->setObjectName("mnuFileDownload");
    for (int i = 0; i < 2; ++i) {
        addItem(download, widgets::indexed("mnuFileDownloadData", i), ports[i], {},
                afterEdit([this, i] { m_transfers.DownloadData(i); }));
    }
    addItem(menu, "mnuFileUndoDownload", "Undo Last Download", {},
            [this] { m_transfers.UndoLastDownload(); });
    m_mnuFileCompare = addItem(menu, "mnuFileCompare", "Compare with Board...", {},
                               afterEdit([this] { showCompareWindow(); }));
    m_mnuFileCompare->setEnabled(false);
    menu->addSeparator();
    addItem(menu, "mnuFilePrint", "&Print Report...", QKeySequence("Ctrl+P"),
            afterEdit([this] { m_reports.FilePrint(); }));
    QAction* printSetup = addItem(menu, "mnuFilePrintSetup", "Print Set&up...", {}, {});
    printSetup->setVisible(false);
    printSetup->setEnabled(false);
    menu->addSeparator();
    addItem(menu, "mnuFileExit", "E&xit", {}, [this] { close(); });
    return menu;
}

QMenu* frmMDIMain::buildEditMenu() {
    auto* menu = new QMenu("&Edit", this);
    menu->setObjectName("mnuEdit");
    m_mnuEditOfflineEditing = addItem(menu, "mnuEditOfflineEditing", "Enable &Offline Editing",
                                      QKeySequence(Qt::Key_F2), [this] { toggleOfflineEditing(); });
    m_mnuEditOfflineEditing->setCheckable(true);
    menu->addSeparator();
    addToggle(menu, "mnuEditVerifyDownloads", "Verify Downloads", m_state.VerifyDownloads);
    addToggle(menu, "mnuEditVerifyUploads", "Verify Uploads", m_state.VerifyUploads);
    m_mnuEditReconnect = addItem(menu, "mnuEditReconnect", "Reconnect Automatically", {},
                                 [this] { toggleReconnect(); });
    m_mnuEditReconnect->setCheckable(true);
    m_mnuEditReconnect->setChecked(m_connection.reconnectsAutomatically());
    menu->addSeparator();
    addItem(menu, "mnuEditCommPort", "Co&mm Port", QKeySequence("Ctrl+M"),
            [this] { showCommPortWindow(); });
    return menu;
}

QMenu* frmMDIMain::buildViewMenu() {
    auto* menu = new QMenu("&View", this);
    menu->setObjectName("mnuView");
    addItem(menu, "mnuViewTargetBoardStatus", "&Target Board Interface", {},
            [this] { showTargetBoard(); });
    addItem(menu, "mnuViewChangeJournal", "&Change Journal", {}, [this] { showChangeJournal(); });
    addItem(menu, "mnuViewTrafficMonitor", "T&raffic Monitor", {},
            [this] { showTrafficMonitor(); });
    addItem(menu, "mnuViewShiftHistory", "&Shift History", {}, [this] { showShiftHistory(); });
    addItem(menu, "mnuViewLinkHealth", "&Link Health", {},
            [this] { m_linkHealthIndicator->showWindow(); });
    menu->addSeparator();
    m_mnuViewOnline = addItem(menu, "mnuViewOnline", "O&nline Data", QKeySequence(Qt::Key_F3),
                              [this] { m_connection.goOnline(); });
    m_mnuViewOffline = addItem(menu, "mnuViewOffline", "O&ffline Data", QKeySequence(Qt::Key_F4),
                               [this] { m_connection.chooseOffline(); });
    m_mnuViewOnline->setCheckable(true);
    m_mnuViewOffline->setCheckable(true);
    m_mnuViewOffline->setChecked(true);
    return menu;
}

QMenu* frmMDIMain::buildWindowMenu() {
    auto* menu = new QMenu("&Window", this);
    menu->setObjectName("mnuWindow");
    for (const ChildMenuItem& item : childMenuItems) {
        const int number = childNumber(item.window);
        QAction* action = addItem(menu, widgets::indexed("mnuWindowForm", number), item.caption, {},
                                  [this, window = item.window] { ShowChild(window); });
        action->setCheckable(true);
        m_childMenus[number] = action;
    }
    menu->addSeparator();
    addItem(menu, "mnuWindowTrends", "Trends", {}, [this] { showTrends(); });
    return menu;
}

void frmMDIMain::buildHelpMenu() {
    auto* menu = menuBar()->addMenu("&Help");
    menu->setObjectName("mnuHelp");
    addItem(menu, "mnuHelpHelpTopics", "&Help Topics", QKeySequence("Ctrl+H"),
            [this] { showHelpTopics(); });
    menu->addSeparator();
    addItem(menu, "mnuHelpAbout", "&About VARNOX", {}, [this] { showAbout(); });
}

// ---- status bar ------------------------------------------------------------------------------

void frmMDIMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("sbrMain");
    const char* keys[4] = {"STATUS", "MODE", "DATE", "TIME"};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(keys[i]);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
        if (i == StatusPanel) {
            bar->addWidget(m_panels[i], 1);
        } else if (i == ModePanel) {
            bar->addPermanentWidget(m_panels[i]);
        } else {
            // The clock changes every second: held steady, it repaints its own panel rather
            // than relaying out and repainting the status bar and the main window.
            bar->addPermanentWidget(widgets::holdSteady(m_panels[i]));
        }
    }
    m_panels[StatusPanel]->setText("System Message:");
    m_panels[ModePanel]->setText("OFFLINE");
    m_panels[ModePanel]->setToolTip("Double-click to switch between ONLINE and OFFLINE");
    m_panels[ModePanel]->installEventFilter(this);
    updateClockPanels();
    connect(&m_clockTimer, &QTimer::timeout, this, &frmMDIMain::updateClockPanels);
    m_clockTimer.start(clockIntervalMs);
    buildLinkHealthIndicator();
}

// Beside the mode panel; refreshed on the background poll's tick.
void frmMDIMain::buildLinkHealthIndicator() {
    m_linkHealth =
        std::make_unique<LinkHealthSource>(*m_link, m_platform.serialPort, m_platform.clock);
    m_linkHealthIndicator = new LinkHealthIndicator(*m_linkHealth, this, statusBar());
    statusBar()->insertPermanentWidget(1, m_linkHealthIndicator);
}

// Checked every second, so that a clock set by hand shows within a second; the date and time
// are made only when the minute changes (zone offsets are whole minutes, so a local minute
// begins with a minute of the epoch).
void frmMDIMain::updateClockPanels() {
    const qint64 minute = QDateTime::currentMSecsSinceEpoch() / 60'000;
    if (minute == m_clockMinute) return;
    m_clockMinute = minute;
    m_panels[DatePanel]->setText(widgets::shortDate(QDate::currentDate()));
    m_panels[TimePanel]->setText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
}

bool frmMDIMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panels[ModePanel] && event->type() == QEvent::MouseButtonDblClick) {
        m_connection.toggleMode();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMDIMain::updateCaption() {
    setWindowTitle(BaseCaption + m_state.gFileNameCaption);
}

// ---- modes -----------------------------------------------------------------------------------

// OFFLINE after a lost link says why, and whether the board is being watched for.
void frmMDIMain::showMode(bool online) {
    const bool watching = m_connection.watching();
    m_panels[ModePanel]->setText(
        online ? "ONLINE"
               : QString::fromStdString(core::offlineText(m_connection.linkLoss(), watching)));
    m_reconnectTimer.follow();
    m_mnuViewOnline->setChecked(online);
    m_mnuViewOffline->setChecked(!online);
    m_mnuFileCompare->setEnabled(online);
    m_linkHealthIndicator->refresh();
}

void frmMDIMain::toggleReconnect() {
    m_connection.setReconnectAutomatically(!m_connection.reconnectsAutomatically());
    m_mnuEditReconnect->setChecked(m_connection.reconnectsAutomatically());
    showMode(m_connection.online());
}

void frmMDIMain::toggleOfflineEditing() {
    const bool on = !m_mnuEditOfflineEditing->isChecked();
    m_mnuEditOfflineEditing->setChecked(on);
    m_state.setOfflineEditing(on);
}

// The modal window runs its own loop over the child window's, which waits meanwhile: the
// hold begins before the window joins the main window, so it holds only the loops there.
void frmMDIMain::showTargetBoard() {
    const auto program = chooseTargetBoardProgram(m_context);
    if (!program) return;
    const std::unique_ptr<TargetBoardWindow> window = m_windows.targetBoard(m_context);
    const core::Connection::Hold hold = m_connection.hold(core::HoldOff::Windows);
    window->setParent(this, window->windowFlags());
    const link::RSComm::WriteSource source(*m_link, "Target Board Interface");
    window->InitializeForm(program->toStdString());
}

// ---- child windows ---------------------------------------------------------------------------

QWidget* frmMDIMain::childWindow() const {
    return m_child ? m_child->widget() : nullptr;
}

void frmMDIMain::ShowChild(ChildWindow which) {
    const int number = childNumber(which);
    const int current = m_state.ActiveChild;
    if (m_mainLoaded && number == current) return;
    checkChildMenu(current, false);
    checkChildMenu(number, true);
    unloadChild();
    QWidget* window = m_windows.child(which, m_context);
    m_state.ActiveChild = number;
    // The child's writes (its edits, its buttons) are journalled under its caption.
    m_link->setDefaultWriteSource(window->windowTitle().toStdString());
    // Shown maximised without a frame or control box of its own.
    m_child = m_mdiArea->addSubWindow(window, Qt::FramelessWindowHint);
    m_child->setAttribute(Qt::WA_DeleteOnClose);
    // A click on a button or a blank part of the window leaves the focus where it is: the
    // frame taking it would end the edit of an entry behind the user's back, before the
    // command that checks it runs.
    m_child->setFocusPolicy(Qt::NoFocus);
    m_child->showMaximized();
}

// The PMT window has no Window menu item.
void frmMDIMain::checkChildMenu(int number, bool checked) {
    if (number < static_cast<int>(m_childMenus.size())) m_childMenus[number]->setChecked(checked);
}

// Closing runs the child's unload handler, which ends its refresh; the window itself goes
// when control is back in the event loop, so a step of its own that led here never returns
// into a deleted window.
void frmMDIMain::unloadChild() {
    if (!m_child) return;
    QMdiSubWindow* old = m_child;
    m_child = nullptr;
    // A window whose refresh step is still under way goes once the step returns.
    if (!old->close()) old->hide();
}

// ---- other windows ---------------------------------------------------------------------------

void frmMDIMain::showCommPortWindow() {
    frmSetupComm window(m_context, this);
    window.exec();
}

// Modal over the main window without blocking the caller; it deletes itself on Close.
void frmMDIMain::showCompareWindow() {
    auto* window = new frmCompare(m_context, this);
    window->show();
}

void frmMDIMain::showHelpTopics() {
    if (!m_helpViewer)
        m_helpViewer = new HelpViewer(helpFilePath(m_platform.places.helpFolder()), this);
    m_helpViewer->showContents();
}

// One about box: a second click brings the open one to the front.
void frmMDIMain::showAbout() {
    widgets::showToolWindow(m_about, [this] { return new frmAbout(this); });
}

void frmMDIMain::showChangeJournal() {
    widgets::showToolWindow(m_changeJournal,
                            [this] { return new frmChangeJournal(m_journal.file(), this); });
}

void frmMDIMain::showTrafficMonitor() {
    widgets::showToolWindow(m_trafficMonitor, [this] {
        return new frmTrafficMonitor(*m_link, m_platform.dialogs, m_platform.prompter, this);
    });
}

void frmMDIMain::showShiftHistory() {
    widgets::showToolWindow(m_shiftHistory,
                            [this] { return new frmShiftHistory(m_shiftLog.file(), this); });
}

// One trend window, kept when closed so that what it recorded is there when it opens again.
void frmMDIMain::showTrends() {
    widgets::showToolWindow(
        m_trends,
        [this]() -> QWidget* {
            return m_windows.trends ? m_windows.trends(m_context, this) : nullptr;
        },
        true);
}

// Told once, after the write that found it: the link may be in the middle of an operation.
void frmMDIMain::journalFailed(const std::string& reason) {
    QTimer::singleShot(0, this, [this, reason] {
        m_platform.prompter.ask({reason, "VARNOX", link::Icon::Warning, link::Buttons::Ok});
    });
}

// ---- background poll -------------------------------------------------------------------------

void frmMDIMain::pollTick() {
    // The indicator only looks at the link's counts, so it follows a box's wait too.
    m_linkHealthIndicator->refresh();
    // A tick that falls while a board operation waits in one of its boxes skips its turn.
    if (m_link->Busy()) return;
    const core::PollOutcome outcome =
        m_poll.tick(*m_link, m_state.ActiveChild == childNumber(ChildWindow::PMT));
    if (outcome.ended) return;
    m_state.setAlarmFlags(m_poll.AlarmActive());
    m_state.setSystemMessage(QString::fromStdString(outcome.systemMessage));
    if (outcome.alarmResetVisible) m_state.setAlarmResetVisible(*outcome.alarmResetVisible);
    std::string status = outcome.statusLine;
    if (const auto& loss = m_connection.linkLoss(); loss && !m_connection.online()) {
        status += " - " + loss->text();
    }
    m_panels[StatusPanel]->setText(QString::fromStdString(status));
}

// ---- shutdown --------------------------------------------------------------------------------

bool frmMDIMain::shutdown() {
    // A refused entry, Cancel, or a save that was asked for and failed, keeps the program
    // open.
    if (!widgets::commitEditInProgress(this) || !m_files.settleUnsavedChanges()) return false;
    // Neither the poll nor a window's loop may take the board again; it is then released as
    // going OFFLINE does, a raised flag of the shown window lowered first.
    m_shutdownHold.emplace(m_connection.hold(core::HoldOff::All));
    m_connection.chooseOffline();
    unloadChild();
    m_platform.events.letEventsRun();
    return true;
}

void frmMDIMain::closeEvent(QCloseEvent* event) {
    if (!m_shutDown && !shutdown()) {
        event->ignore();
        return;
    }
    m_shutDown = true;
    event->accept();
    emit programEnded();
}

}  // namespace varnox::shell
