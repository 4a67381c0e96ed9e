// The main window: start-up state, menus, child windows, the modes and shutdown.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "../support/EventCounter.h"
#include "../support/MainWindowFixture.h"
#include "shell/frmAbout.h"
#include "shell/frmSetupComm.h"

using namespace varnox;
using testing::MainWindowFixture;

namespace {

// Returns the text of the status-bar label with this object name. There is no null check, so a
// missing panel crashes the test.
QString panel(MainWindowFixture& f, const char* key) {
    return f.find<QLabel>(key)->text();
}

// Unlike find, this stops the run with the item's name when the menu item is missing.
QAction* action(MainWindowFixture& f, const QString& name) {
    QAction* found = f.find<QAction>(name);
    if (found == nullptr) qFatal("no menu item %s", qPrintable(name));
    return found;
}

// Collects the check marks of "mnuWindowForm(0)" to "mnuWindowForm(4)" in order. With only the
// main display shown this gives {true, false, false, false, false}.
QList<bool> windowChecks(MainWindowFixture& f) {
    QList<bool> checks;
    for (int i = 0; i < 5; ++i)
        checks << action(f, QString("mnuWindowForm(%1)").arg(i))->isChecked();
    return checks;
}

void doubleClick(QWidget* widget) {
    QTest::mouseDClick(widget, Qt::LeftButton);
}

// Where the widget is drawn on the screen.
QRect onScreen(const QWidget* widget) {
    // Pairs the widget's global top-left corner with its size. The result is in screen coordinates
    // and can be compared with the screen's available geometry.
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Uses the available geometry, not the full geometry, so any area the platform reserves is
// excluded.
QRect freeScreenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void startsOfflineWithTheMainDisplayAndAnUntitledDefaultRecord();
    void menuItemsHaveTheirCaptionsAndShortcuts_data();
    void menuItemsHaveTheirCaptionsAndShortcuts();
    void aboutBoxOpensOnce();
    void showChildSwitchesWindowsAndCheckMarks();
    void modePanelDoubleClickTogglesTheLinkAndOtherPanelsDoNothing();
    void functionKeysSwitchModes();
    void onlineAgainReopensTheLink();
    void failedOpenShowsTheLinksBoxAndStaysOffline();
    void offlineEditingOnlyTogglesItsFlag();
    void pollShowsAlarmsWhileOnlineAndTheOfflineTexts();
    void exitCancelledKeepsTheProgramAndTheLink();
    void exitWithoutChangesAsksNothingAndReleasesTheBoard();
    void opensWithinAPanelPcScreenWithStatusBarAndDisplayInSight();
    void otherWindowsOpenCentredInTheFreeArea();
    void datePanelShowsTheYearInFourDigits();
};

// Checks the start-up state: OFFLINE, the main display as child 0, the port untouched, and the
// default setup record both current and saved, with no file name.
void tst_MainWindow::startsOfflineWithTheMainDisplayAndAnUntitledDefaultRecord() {
    MainWindowFixture f;
    QCOMPARE(f.window->windowTitle(), QString("VARNOX - [unnamed]"));
    QCOMPARE(panel(f, "MODE"), QString("OFFLINE"));
    QCOMPARE(panel(f, "STATUS"), QString("System Message:"));
    QVERIFY(action(f, "mnuViewOffline")->isChecked());
    QVERIFY(!action(f, "mnuViewOnline")->isChecked());
    QCOMPARE(windowChecks(f), (QList<bool>{true, false, false, false, false}));
    QVERIFY(f.window->MainLoaded());
    QCOMPARE(f.window->CurrentChild(), 0);
    QCOMPARE(f.window->childWindow()->windowTitle(), QString("Main Display"));
    QCOMPARE(f.window->childWindow()->objectName(), QString("frmMain"));
    // The port is left alone until the user asks for ONLINE.
    QVERIFY(!f.port.isOpen());
    QVERIFY(f.port.wire().empty());
    const auto& state = f.window->state();
    // Current and saved records are equal, so nothing counts as changed. SetupUntitled matches the
    // "[unnamed]" title.
    QVERIFY(state.CurrentSetup() == core::defaultSetupRecord());
    QVERIFY(state.SavedSetup() == state.CurrentSetup());
    QVERIFY(state.SetupUntitled());
    QVERIFY(f.prompter.shown().empty());
}

// One row per menu item, named after its object name. An empty QKeySequence means the item has no
// shortcut.
void tst_MainWindow::menuItemsHaveTheirCaptionsAndShortcuts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    const QList<std::tuple<const char*, const char*, QKeySequence>> items{
        {"mnuFileNew", "&New...", QKeySequence("Ctrl+N")},
        {"mnuFileOpen", "&Open...", QKeySequence("Ctrl+O")},
        {"mnuFileSave", "&Save", QKeySequence("Ctrl+S")},
        {"mnuFileSaveAs", "Save &As...", {}},
        {"mnuFileExport", "Export Shift Data...", QKeySequence("Ctrl+X")},
        {"mnuFileUpload", "&Upload (save) Data", {}},
        {"mnuFileUploadData(0)", "R6830 PROG Port", {}},
        {"mnuFileUploadData(1)", "K6230 CAL Port", {}},
        {"mnuFileDownloadProgram", "Download &Program", {}},
        {"mnuFileDownload", "&Download Data", {}},
        {"mnuFileDownloadData(0)", "R6830 PROG Port", {}},
        {"mnuFileDownloadData(1)", "K6230 CAL Port", {}},
        {"mnuFilePrint", "&Print Report...", QKeySequence("Ctrl+P")},
        {"mnuFileExit", "E&xit", {}},
        {"mnuEditOfflineEditing", "Enable &Offline Editing", QKeySequence(Qt::Key_F2)},
        {"mnuEditReconnect", "Reconnect Automatically", {}},
        {"mnuEditCommPort", "Co&mm Port", QKeySequence("Ctrl+M")},
        {"mnuViewTargetBoardStatus", "&Target Board Interface", {}},
        {"mnuViewOnline", "O&nline Data", QKeySequence(Qt::Key_F3)},
        {"mnuViewOffline", "O&ffline Data", QKeySequence(Qt::Key_F4)},
        {"mnuWindowForm(0)", "&1 Main Display", {}},
        {"mnuWindowForm(1)", "&2 Machine Timing", {}},
        {"mnuWindowForm(2)", "&3 Serial Communications", {}},
        {"mnuWindowForm(3)", "&4 Shift Data", {}},
        {"mnuWindowForm(4)", "&5 I/O States", {}},
        {"mnuPMT", "&PMT", {}},
        {"mnuHelpHelpTopics", "&Help Topics", QKeySequence("Ctrl+H")},
        {"mnuHelpAbout", "&About VARNOX", {}},
    };
    for (const auto& [name, caption, shortcut] : items) {
        QTest::newRow(name) << QString(name) << QString(caption) << shortcut;
    }
}

// Every row also checks that Print Setup keeps its caption while hidden and disabled.
void tst_MainWindow::menuItemsHaveTheirCaptionsAndShortcuts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    MainWindowFixture f;
    QAction* item = action(f, name);
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->shortcut(), shortcut);
    QVERIFY(item->isEnabled());
    QVERIFY(item->isVisible());
    QAction* printSetup = action(f, "mnuFilePrintSetup");
    QCOMPARE(printSetup->text(), QString("Print Set&up..."));
    QVERIFY(!printSetup->isVisible());
    QVERIFY(!printSetup->isEnabled());
}

// Triggering About twice must leave a single frmAbout child, so the second trigger does not create
// another box.
void tst_MainWindow::aboutBoxOpensOnce() {
    MainWindowFixture f;
    action(f, "mnuHelpAbout")->trigger();
    action(f, "mnuHelpAbout")->trigger();
    const auto boxes = f.window->findChildren<shell::frmAbout*>();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.front()->isVisible());
}

void tst_MainWindow::showChildSwitchesWindowsAndCheckMarks() {
    MainWindowFixture f;
    // QPointer becomes null once the widget is deleted, which lets the test see the main display
    // being unloaded.
    QPointer<QWidget> mainDisplay = f.window->childWindow();

    action(f, "mnuWindowForm(0)")->trigger();  // already shown: nothing happens
    QCOMPARE(f.window->childWindow(), mainDisplay.data());
    QCOMPARE(windowChecks(f), (QList<bool>{true, false, false, false, false}));

    action(f, "mnuWindowForm(2)")->trigger();
    QCOMPARE(f.window->childWindow()->windowTitle(), QString("K6816DF1"));
    QCOMPARE(f.window->state().ActiveChild, 2);
    QCOMPARE(windowChecks(f), (QList<bool>{false, false, true, false, false}));
    // The old window is deleted only when the window's events run, so this check waits on them
    // rather than testing at once.
    STEP_VERIFY_IN(f.window.get(), mainDisplay.isNull());  // the old window is unloaded

    // PMT has no item in the Window menu, so all five marks clear. Triggering it again keeps the
    // same window.
    action(f, "mnuPMT")->trigger();
    QPointer<QWidget> pmt = f.window->childWindow();
    QCOMPARE(pmt->windowTitle(), QString("PMT"));
    QCOMPARE(windowChecks(f), (QList<bool>{false, false, false, false, false}));
    action(f, "mnuPMT")->trigger();
    QCOMPARE(f.window->childWindow(), pmt.data());

    action(f, "mnuWindowForm(2)")->trigger();
    QCOMPARE(windowChecks(f), (QList<bool>{false, false, true, false, false}));
    // Window titles need not match the menu captions. Entry 2 is titled "K6816DF1", and entry 4 is
    // "I/O Status" where the menu says "I/O States".
    const QStringList captions{"Main Display", "Machine Timing", "K6816DF1", "Shift Data",
                               "I/O Status"};
    // Each switch must leave exactly one mark set, on the item just triggered.
    for (int i = 0; i < 5; ++i) {
        action(f, QString("mnuWindowForm(%1)").arg(i))->trigger();
        QCOMPARE(f.window->childWindow()->windowTitle(), captions[i]);
        QCOMPARE(windowChecks(f).count(true), 1);
        QVERIFY(windowChecks(f)[i]);
    }
    // One child at a time, shown maximised; the unloaded ones are gone once events ran.
    STEP_COMPARE_IN(f.window.get(), f.window->findChildren<QMdiSubWindow*>().size(), 1);
    QVERIFY(f.window->findChild<QMdiSubWindow*>()->isMaximized());
}

void tst_MainWindow::modePanelDoubleClickTogglesTheLinkAndOtherPanelsDoNothing() {
    MainWindowFixture f;
    // Double-clicks on STATUS, DATE and TIME must neither change the mode nor open the port.
    for (const char* key : {"STATUS", "DATE", "TIME"}) {
        doubleClick(f.find<QLabel>(key));
        QCOMPARE(panel(f, "MODE"), QString("OFFLINE"));
        QVERIFY(!f.port.isOpen());
    }
    // A double-click on MODE toggles the link. Going ONLINE opens the port and moves the check
    // mark from Offline to Online.
    doubleClick(f.find<QLabel>("MODE"));
    QCOMPARE(panel(f, "MODE"), QString("ONLINE"));
    QVERIFY(f.port.isOpen());
    QVERIFY(f.window->link().OnlineMode);
    QVERIFY(action(f, "mnuViewOnline")->isChecked());
    QVERIFY(!action(f, "mnuViewOffline")->isChecked());

    doubleClick(f.find<QLabel>("MODE"));
    QCOMPARE(panel(f, "MODE"), QString("OFFLINE"));
    QVERIFY(!f.port.isOpen());
    QVERIFY(action(f, "mnuViewOffline")->isChecked());
}

void tst_MainWindow::functionKeysSwitchModes() {
    MainWindowFixture f;
    // The window has to be shown and active for the function-key shortcuts to reach it.
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_F3);
    QCOMPARE(panel(f, "MODE"), QString("ONLINE"));
    QTest::keyClick(f.window.get(), Qt::Key_F4);
    QCOMPARE(panel(f, "MODE"), QString("OFFLINE"));
    // F2 is the Offline Editing shortcut. It only sets the flag and does not change the mode.
    QTest::keyClick(f.window.get(), Qt::Key_F2);
    QVERIFY(f.window->state().OfflineEditing);
}

void tst_MainWindow::onlineAgainReopensTheLink() {
    MainWindowFixture f;
    action(f, "mnuViewOnline")->trigger();
    // Clearing the wire after the first open means the comparison below sees only what the second
    // open sent.
    f.port.clearWire();
    action(f, "mnuViewOnline")->trigger();
    // The open probes the board again with the attention byte.
    QCOMPARE(f.port.sentBytes(), (std::vector<std::uint8_t>{0xFF}));
    QVERIFY(action(f, "mnuViewOnline")->isChecked());
    QCOMPARE(panel(f, "MODE"), QString("ONLINE"));
}

void tst_MainWindow::failedOpenShowsTheLinksBoxAndStaysOffline() {
    MainWindowFixture f;
    // The next open fails with this error. The single Ok dismisses the resulting box, and the
    // check marks must fall back to Offline.
    f.port.failNextOpen({8005, "COM1 (/dev/ttyS0)", "Port already open"});
    f.prompter.answer(link::Answer::Ok);
    action(f, "mnuViewOnline")->trigger();
    QCOMPARE(f.prompter.shown().size(), std::size_t{1});
    QCOMPARE(f.prompter.shown()[0].message.title, std::string("Comm Port Error"));
    QCOMPARE(panel(f, "MODE"), QString("OFFLINE"));
    QVERIFY(!action(f, "mnuViewOnline")->isChecked());
    QVERIFY(action(f, "mnuViewOffline")->isChecked());
    QVERIFY(!f.window->link().OnlineMode);
}

void tst_MainWindow::offlineEditingOnlyTogglesItsFlag() {
    MainWindowFixture f;
    action(f, "mnuViewOnline")->trigger();
    f.port.clearWire();
    // Two toggles must give exactly two signals, with no bytes sent and the mode still ONLINE.
    QSignalSpy changed(&f.window->state(), &shell::ProgramState::offlineEditingChanged);
    action(f, "mnuEditOfflineEditing")->trigger();
    QVERIFY(f.window->state().OfflineEditing);
    QVERIFY(action(f, "mnuEditOfflineEditing")->isChecked());
    action(f, "mnuEditOfflineEditing")->trigger();
    QVERIFY(!f.window->state().OfflineEditing);
    QVERIFY(!action(f, "mnuEditOfflineEditing")->isChecked());
    QCOMPARE(changed.size(), 2);
    QVERIFY(f.port.wire().empty());
    QCOMPARE(panel(f, "MODE"), QString("ONLINE"));
}

void tst_MainWindow::pollShowsAlarmsWhileOnlineAndTheOfflineTexts() {
    MainWindowFixture f;
    // A 1 ms poll interval lets the STATUS panel update within a few event rounds.
    f.window->findChild<QTimer*>("tmrBackgroungUpdate")->setInterval(1);
    STEP_COMPARE_IN(f.window.get(), panel(f, "STATUS"),
                    QString("System Message:  Program is Currently OFFLINE"));
    // The panel and the SystemMessage field carry different texts for the same OFFLINE state.
    QCOMPARE(f.window->state().SystemMessage, QString("Set-up Program is Currently OFFLINE"));

    // An alarm value is put in the board's memory before going ONLINE, so the first poll already
    // finds a fault.
    f.board.memory().setCell("W628", 5);
    action(f, "mnuViewOnline")->trigger();
    STEP_COMPARE_IN(f.window.get(), panel(f, "STATUS"),
                    QString("System Message:  Faults Active in PLC"));
    QVERIFY(f.window->state().SystemMessage.contains(" BAD POCKET ALARM \r\nPocket No.3"));

    // The board stops answering: the user gives up and the poll reports the comm fault
    // once the program is OFFLINE.
    f.board.faults().silent = true;
    // The responder returns Cancel for whatever message it is given, so the user gives up on the
    // silent board.
    f.prompter.respond([&](const link::Message&) { return link::Answer::Cancel; });
    // Waits until the link has flagged a comm error. Only after going OFFLINE does the poll report
    // it in STATUS.
    STEP_VERIFY_IN(f.window.get(), f.window->link().CommError);
    action(f, "mnuViewOffline")->trigger();
    STEP_COMPARE_IN(f.window.get(), panel(f, "STATUS"),
                    QString("System Message:  Comm Fault with R6800"));
}

void tst_MainWindow::exitCancelledKeepsTheProgramAndTheLink() {
    MainWindowFixture f;
    action(f, "mnuViewOnline")->trigger();
    // Changing a parameter makes the document differ from the saved record, which makes closing
    // ask whether to save.
    f.window->state().document().setParameter(54, 90);
    f.port.clearWire();
    f.prompter.answer(link::Answer::Cancel);
    QSignalSpy ended(f.window.get(), &shell::frmMDIMain::programEnded);

    // close() returns false because Cancel refused the close.
    QVERIFY(!f.window->close());

    QCOMPARE(f.prompter.shown().size(), std::size_t{1});
    QCOMPARE(f.prompter.shown()[0].message,
             (link::Message{"Save Changes to File?", "VARNOX", link::Icon::Warning,
                            link::Buttons::YesNoCancel}));
    QCOMPARE(ended.size(), 0);
    QVERIFY(f.port.isOpen());
    // A cancelled exit sends nothing, keeps the port open and keeps the child window.
    QVERIFY(f.port.wire().empty());
    QVERIFY(f.window->link().OnlineMode);
    QVERIFY(f.window->childWindow() != nullptr);
}

void tst_MainWindow::exitWithoutChangesAsksNothingAndReleasesTheBoard() {
    MainWindowFixture f;
    action(f, "mnuViewOnline")->trigger();
    f.port.clearWire();
    QSignalSpy ended(f.window.get(), &shell::frmMDIMain::programEnded);

    // With no changes, Exit asks nothing. It sends the attention byte, closes the port and emits
    // programEnded once.
    action(f, "mnuFileExit")->trigger();

    QVERIFY(f.prompter.shown().empty());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(f.port.sentBytes(), (std::vector<std::uint8_t>{0xFF}));
    QVERIFY(!f.port.isOpen());
}

void tst_MainWindow::opensWithinAPanelPcScreenWithStatusBarAndDisplayInSight() {
    // Fails with a message first if the platform screen is not 800 x 600, since every bound below
    // depends on that size.
    const QRect screen = freeScreenArea();
    QVERIFY2(screen.size() == QSize(800, 600), "the test runs on a panel PC's 800 x 600 screen");
    MainWindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    QVERIFY(screen.contains(f.window->frameGeometry()));
    for (const char* name : {"sbrMain", "STATUS", "MODE", "DATE", "TIME"}) {
        QVERIFY2(f.find<QWidget>(name)->isVisible(), name);
        QVERIFY2(screen.contains(onScreen(f.find<QWidget>(name))), name);
    }
    // The clock ticking relays out neither the status bar nor the window.
    auto* time = f.find<QLabel>("TIME");
    const QString now = time->text();
    time->setText("00:00:00");
    QCoreApplication::processEvents();
    // Counts layout requests on the status bar only while the clock text changes.
    testing::EventCounter requests(QEvent::LayoutRequest);
    requests.watch(f.find<QWidget>("sbrMain"));
    // Switches between the real time and a fixed time and back, processing events after each
    // change. No layout request may result.
    for (const QString& text : {now, QString("00:00:00"), now}) {
        time->setText(text);
        QCoreApplication::processEvents();
    }
    QCOMPARE(requests.total(), 0);
    // The main display fits the client area: nothing is scrolled out of sight.
    const QRect clientArea = onScreen(f.find<QMdiArea>("mdiArea")->viewport());
    for (const char* name : {"fraDisplay(0)", "fraDisplay(2)", "fraDisplay(3)", "cmdCalibratePMT",
                             "cmdAlarmReset", "updSetup(6)"}) {
        QVERIFY2(clientArea.contains(onScreen(f.find<QWidget>(name))), name);
    }
}

void tst_MainWindow::otherWindowsOpenCentredInTheFreeArea() {
    const QRect screen = freeScreenArea();
    MainWindowFixture f;
    f.window->show();
    action(f, "mnuHelpHelpTopics")->trigger();
    action(f, "mnuHelpAbout")->trigger();
    // The comm setup window is built directly with the window's context, as no menu action is used
    // for it.
    shell::frmSetupComm comm(f.window->context(), f.window.get());
    comm.show();
    for (QWidget* window : {f.find<QWidget>("HelpViewer"), f.find<QWidget>("frmAbout"),
                            static_cast<QWidget*>(&comm)}) {
        const QByteArray name = window->objectName().toLatin1();
        QVERIFY2(QTest::qWaitForWindowExposed(window), name);
        QVERIFY2(screen.contains(window->frameGeometry()), name);
        // Centred means within two pixels of the free area's centre, measured as horizontal plus
        // vertical distance.
        const QPoint offCentre = window->frameGeometry().center() - screen.center();
        QVERIFY2(offCentre.manhattanLength() <= 2, name);
    }
}

void tst_MainWindow::datePanelShowsTheYearInFourDigits() {
    const QLocale before;
    // The guard restores the previous default locale even when a failing comparison returns early.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // With a German default locale the short date uses day.month order. The panel must still show
    // four year digits.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MainWindowFixture f;
    QCOMPARE(panel(f, "DATE"), QDate::currentDate().toString("dd.MM.yyyy"));
}

// The offscreen platform's screen is 800 x 800 unless configured: these tests run on the
// 800 x 600 screen of the panel PCs.
static void useAPanelPcScreen() {
    // Only an unset or plain offscreen platform is redirected to the panel-PC screen file. Any
    // other platform is left as given.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" VARNOX_SOURCE_DIR "/tests/support/panel-pc-screen.json");
    }
}
// Runs before main, so the variable is set before QApplication reads the platform.
Q_CONSTRUCTOR_FUNCTION(useAPanelPcScreen)

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
