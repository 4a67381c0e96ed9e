// The machine timing window over an in-process board and its limit switch: the online and
// offline displays, the channel entries and the commands they send, recall and clear, the
// configuration tab, the status bar and the resolver offset, and the service loop.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <set>

#include "../support/MainWindowFixture.h"
#include "core/SetupFile.h"
#include "screens/LiveWindow.h"
#include "screens/ScreenControls.h"
#include "sim/LimitSwitch.h"
#include "widgets/EntryBox.h"
#include "widgets/UpDownArrows.h"

using namespace varnox;
using screens::indexed;
using widgets::EntryBox;

namespace {

using Events = std::vector<std::string>;

// Builds the box a test expects to see, in the field order text, title, icon, buttons that
// link::Message takes, so it compares equal to what the prompter recorded; most information and
// warning boxes only have Ok, so that is the default.
link::Message box(const std::string& text, const std::string& title, link::Icon icon,
                  link::Buttons buttons = link::Buttons::Ok) {
    return {text, title, icon, buttons};
}

// The box the online build shows when the board's cable is on the wrong port; its Retry and Cancel
// buttons let the cable tests choose between asking again and going offline.
link::Message progPortBox() {
    return box("Connect Cable to PROG PORT of R6830", "VARNOX", link::Icon::Warning,
               link::Buttons::RetryCancel);
}

// The refusal a channel entry shows when its value, checked before rounding, lies outside 0 to 359
// or is not a number.
link::Message channelRangeBox() {
    return box("Only a Number Between 0 and 359 can be Entered", "Set-up", link::Icon::Information);
}

// The main window with the timing window open, OFFLINE, over a board whose limit switch
// holds: channel 0 a pulse train, channel 3 ON 100 OFF 200, channel 5 nothing.
struct TimingFixture : testing::MainWindowFixture {
    // Built over the base fixture's board and clock, which are constructed before this member, so
    // the limit switch programs the same board the window talks to.
    sim::LimitSwitch pls{board, clock};

    // Seeds the layout most tests rely on: read back online, channel 3 shows 100 and 200, while
    // channel 0's pulse train and the cleared channel 5 both show "****".
    TimingFixture() {
        pls.setPulseTrain(0, 0, 15, 15);
        pls.setSingleSetpoint(3, 100, 200);
        pls.clearChannel(5);
    }

    // Returns false rather than using QVERIFY, which only works in a void function, so init() can
    // fail the test with one check. The main window must be active before any test clicks or
    // checks focus.
    bool open() {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        // The child must be the timing window by object name, not just any LiveWindow, or every
        // control lookup later would search the wrong screen.
        window->ShowChild(shell::ChildWindow::Timing);
        auto* timing = qobject_cast<screens::LiveWindow*>(window->childWindow());
        if (timing == nullptr || timing->objectName() != "frmTiming") return false;
        // The spy is made before waiting so the first finished pass of the service loop cannot be
        // missed; wait() returns false if no pass ends within its default timeout.
        QSignalSpy stepped(&timing->loop(), &widgets::ServiceLoop::stepFinished);
        return stepped.wait();
    }

    // ONLINE, with the online display built and a first status pass shown.
    bool goOnline() {
        // Recall Channel is only enabled once the online display has been built, so its state
        // marks the end of the build.
        find<QAction>("mnuViewOnline")->trigger();
        if (!testing::waitForSteps(window.get(), [this] {
                return control<QPushButton>("cmdRecallChan")->isEnabled();
            })) {
            return false;
        }
        // Counting bytes from here means only a select sent after the build counts, so a first
        // status pass has really gone out on the wire rather than one from the build itself.
        const std::size_t built = port.sentBytes().size();
        const bool read =
            testing::waitForSteps(window.get(), [&] { return selected(built, 24) > 0; });
        // Runs whether or not the read was seen, so the display is brought up to date before the
        // result is handed back.
        testing::showWaitingValues();
        return read;
    }
    // How often the PC selected `mode` since `from` bytes were sent.
    int selected(std::size_t from, std::uint8_t mode) const {
        // Each select is the byte 0xFF followed by the mode byte; the bound i + 1 < size keeps the
        // pair whole, so a 0xFF as the last byte is not counted. Example: from 0 over {0xFF, m, 1,
        // 0xFF, m} the count is 2.
        const auto sent = port.sentBytes();
        int count = 0;
        for (std::size_t i = from; i + 1 < sent.size(); ++i) {
            if (sent[i] == 0xFF && sent[i + 1] == mode) ++count;
        }
        return count;
    }

    // Searches the current child window recursively by object name; qFatal ends the whole run on a
    // missing name, so a renamed control fails at once instead of dereferencing null later.
    template <typename T = QWidget>
    T* control(const QString& name) const {
        QWidget* child = window->childWindow();
        T* found = child != nullptr ? child->findChild<T*>(name) : nullptr;
        if (found == nullptr) qFatal("no control %s", qPrintable(name));
        return found;
    }
    // Indexes 0 to 7 are the ON boxes of channels 0 to 7 and 16 to 23 their OFF boxes, so
    // entry(19) is channel 3's OFF setpoint.
    EntryBox* entry(int index) const { return control<EntryBox>(indexed("txtChannel", index)); }
    // As the tests use them, tmg(0) is the resolver offset box and tmg(1) the box naming the PLS
    // channel that Clear and Recall act on.
    EntryBox* tmg(int index) const { return control<EntryBox>(indexed("txtTmg", index)); }
    QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
    // Panels 1 to 4 carry the RPM, position, offset and scale texts the tests compare.
    QString panel(int i) const {
        return control<QStatusBar>("sbrMachineTiming")
            ->findChild<QLabel*>(indexed("Panels", i))
            ->text();
    }
    // As the tests read them, cfg(0) shows the channel count, cfg(1) the PLS program and cfg(2) to
    // cfg(9) the eight advances in order, so cfg(6) is advance 4.
    QString cfg(int i) const { return control<QLabel>(indexed("lblPLSCfg", i))->text(); }
    // Reads the live record; entries 0 to 7 hold ON setpoints and 8 to 15 OFF setpoints, so entry
    // box 19 maps to Setpoint[11].
    std::int16_t setpoint(int i) const { return window->state().CurrentSetup().Setpoint[i]; }

    // The click gives the box focus and selects its text, so the typed keys replace the old value;
    // Return commits it as leaving the box would.
    void type(EntryBox* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // What the PC programmed since the last call.
    Events takeEvents() {
        // Taken and cleared together so every later comparison sees only what was programmed after
        // this call; tests also call it just to discard setup traffic.
        Events events = pls.events();
        pls.clearEvents();
        return events;
    }
    // The channels recalled since `from` bytes were sent: the byte after each recall select.
    std::vector<int> recalledChannels(std::size_t from) const {
        // Keeps the byte after each 0xFF and recall-select pair, in sending order, so a channel
        // recalled twice appears twice; i + 2 < size keeps the channel byte inside the buffer.
        // Example: {0xFF, R, 3, 0xFF, R, 3} gives {3, 3}.
        const auto sent = port.sentBytes();
        std::vector<int> channels;
        for (std::size_t i = from; i + 2 < sent.size(); ++i) {
            if (sent[i] == 0xFF && sent[i + 1] == sim::LimitSwitch::recallMode) {
                channels.push_back(sent[i + 2]);
            }
        }
        return channels;
    }

    // The boxes shown since `from` boxes had been shown.
    std::vector<link::Message> messagesSince(std::size_t from) const {
        const auto all = prompter.messages();
        // min() clamps the start, so a count larger than the number of boxes gives an empty list
        // rather than running past the end.
        return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
    }

    // The controls that take input or show values; the wheel's page only draws them.
    QStringList enabledControls() const {
        QStringList names;
        // Resolved once up front; controls drawn inside the wheel page are left out even though
        // they are enabled, since the list is meant for input and value controls only.
        const QWidget* wheelPage = control("fraTiming(2)");
        for (const auto* w : window->childWindow()->findChildren<QWidget*>(
                 QRegularExpression("^(txt|upd|lbl|fra|cmd|sbr)"))) {
            // Tab pages are skipped, and so is cmdDefault, which the tests use as a place to move
            // focus to, so only controls that take input or show values are listed.
            if (w->isEnabled() && !w->objectName().startsWith("fraTiming") &&
                w->objectName() != "cmdDefault" && !wheelPage->isAncestorOf(w)) {
                names << w->objectName();
            }
        }
        // Sorted because findChildren order is not meaningful; the expected lists are sorted the
        // same way before comparing.
        names.sort();
        return names;
    }
};

// Expands one base name into its indexed object names, in the order the indexes are given.
QStringList names(const char* name, std::initializer_list<int> indexes) {
    QStringList result;
    for (const int index : indexes) result << indexed(name, index);
    return result;
}

// The channel table's controls as they are enabled together; the label list skips index 8 while
// the boxes and arrows cover 0 to 7 and 16 to 23.
QStringList channelRows() {
    return names("lblChannel", {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}) +
           names("txtChannel", {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23}) +
           names("updChannel", {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23}) +
           QStringList{"fraTmg(0)"};
}

// The PLS channel frame as it opens for offline editing; Recall Channel is not part of it because
// it is only enabled online.
QStringList plsChannelFrame() {
    return QStringList{"fraTmg(2)", "txtTmg(1)", "updTmg(1)", "cmdClearChan"};
}

// Takes the list by value and sorts the copy, so expected lists built with + can be compared with
// enabledControls().
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

class tst_Timing : public QObject {
    Q_OBJECT

private slots:
    // A fixed English locale makes the decimal point in typed values such as "12.6" and the number
    // texts shown by the window the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    void cleanup();

    void enablingFollowsTheModeAndOfflineEditing();
    void offlineDisplayShowsTheRecordAndFollowsItsReplacement();
    void onlineDisplayShowsTheBoardWithMarkers();
    void channelEditSendsItsCommandOnce_data();
    void channelEditSendsItsCommandOnce();
    void syncOnDivisionGoesOutWithTheOffCommit();
    void arrowProgramsTheChannelAtOnce();
    void arrowAtTheEndOfTheRangeSendsNothing();
    void valueTypedAfterRecallChannelIsCheckedAndSent();
    void typedEntryTheBoardRefusesStaysInTheRecord();
    void enterMovesOnLikeTabAndFromTheOffsetToSetOffset();
    void tabsShowOneFrameAtATime();
    void failedRecallShowsDashesAndItsBox();
    void clearChannelOnlineClearsAndStoresTheRecall();
    void clearChannelOfflineTouchesOnlyTheRecord();
    void failedClearAsksAgainOrShowsDashes();
    void channelCommandsCheckThePlsChannelBox();
    void positionIsReadOnlyAtFiftyRpmOrLess_data();
    void positionIsReadOnlyAtFiftyRpmOrLess();
    void setOffsetOpensOnlyWhileTheMachineStands();
    void setOffsetAnsweredNoOrRefusedSetsTheBoxToZero();
    void setOffsetStoresTheOffsetTheBoardHolds();
    void resetPlsConfigSendsTheRecordsConfiguration();
    void resetPlsConfigFailureShowsDashesOnCancel();
    void resetPlsConfigRetryWritesAgain();
    void downloadWhileOnlineRecallsAllEightChannels();
    void downloadFromTheMenuKeepsTheWindowOffTheBoardUntilItEnds();
    void cableOffProgPortRetriesOnALaterPass();
    void cableOffProgPortCancelGoesOffline();
    void linkFailureTakesTheProgramOffline();
    void linkAlertAnsweredRetryRebuildsTheOnlineDisplay();
    void switchingWindowsDuringPassesIsSafe();

private:
    // Rebuilt for each test in init() and destroyed in cleanup(), so no board, record or prompter
    // state carries from one test to the next.
    std::unique_ptr<TimingFixture> f;
};

void tst_Timing::init() {
    f = std::make_unique<TimingFixture>();
    // A window that never becomes active or never finishes its first pass fails the test here,
    // before any of its checks run.
    QVERIFY(f->open());
}

void tst_Timing::cleanup() {
    // Fails with the fixture's own description of whatever is left over, checked before the
    // fixture is torn down.
    QVERIFY2(f->leftovers().empty(), f->leftovers().c_str());
    f.reset();
}

void tst_Timing::enablingFollowsTheModeAndOfflineEditing() {
    QCOMPARE(f->window->childWindow()->windowTitle(), QString("Machine Timing"));
    // Offline without offline editing, no input or value control is enabled.
    QCOMPARE(f->enabledControls(), QStringList{});

    // The menu item toggles: the first trigger opens the channel rows and the PLS frame, the
    // second closes them again.
    f->find<QAction>("mnuEditOfflineEditing")->trigger();
    STEP_VERIFY_IN(f->window.get(), f->entry(3)->isEnabled());
    QCOMPARE(f->enabledControls(), sorted(channelRows() + plsChannelFrame()));
    // Recall needs the board, so offline editing leaves it closed.
    QVERIFY(!f->button("cmdRecallChan")->isEnabled());

    f->find<QAction>("mnuEditOfflineEditing")->trigger();
    STEP_VERIFY_IN(f->window.get(), !f->entry(3)->isEnabled());
    QCOMPARE(f->enabledControls(), QStringList{});

    f->pls.setSpeed(100);  // turning: the offset controls stay closed
    QVERIFY(f->goOnline());
    // Online adds the configuration tab's labels, the recall and reset buttons and the status bar;
    // the resolver offset controls are missing because the board is turning.
    QCOMPARE(f->enabledControls(),
             sorted(channelRows() + plsChannelFrame() +
                    names("lblCfgDescription", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                    names("lblPLSCfg", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) +
                    QStringList{"fraTmg(3)", "fraTmg(4)", "cmdRecallChan", "cmdResetPLSConfig",
                                "sbrMachineTiming"}));
    // Channel 0 is set by typing only.
    QVERIFY(!f->control("updChannel(0)")->isVisible());
    // Only the arrows of channel 0's ON and OFF boxes are hidden; channel 1's arrow stays visible.
    QVERIFY(!f->control("updChannel(16)")->isVisible());
    QVERIFY(f->control("updChannel(1)")->isVisible());
}

void tst_Timing::offlineDisplayShowsTheRecordAndFollowsItsReplacement() {
    // The replacement record differs from the default in a setpoint of each half, the offset, the
    // channel count and the last advance, so each display part can be seen to follow it.
    core::SetupRecord record = core::defaultSetupRecord();
    record.Setpoint[2] = 40;
    record.Setpoint[10] = 90;
    record.PlsOffset = 17;
    record.ChannelCount = 8;
    record.Advance[7] = 12;
    const auto file = f->folder.path() / "replacement.sdt";
    testing::writeFile(file, core::SetupFile::encode(record));
    // The file dialog is primed to return the written file, so File Open loads it without a real
    // dialog.
    f->dialogs.choose(file);
    f->find<QAction>("mnuFileOpen")->trigger();
    STEP_COMPARE_IN(f->window.get(), f->entry(2)->text(), QString("40"));
    QCOMPARE(f->entry(18)->text(), QString("90"));
    // Offline, RPM and position have no reading and show "-", while offset and scale come from the
    // record.
    QCOMPARE(f->panel(1), QString("RPM: -"));
    QCOMPARE(f->panel(2), QString("Position: -"));
    QCOMPARE(f->panel(3), QString("Offset: 17"));
    QCOMPARE(f->panel(4), QString("Scale: ") + QString::number(record.ScaleFactor));
    QCOMPARE(f->cfg(0), QString("8"));
    QCOMPARE(f->cfg(9), QString("12"));
    // Nothing went out on the wire, so the whole display came from the file.
    QVERIFY(f->port.wire().empty());
}

void tst_Timing::onlineDisplayShowsTheBoardWithMarkers() {
    // The fifth advance in the board's configuration block shows as cfg(6).
    f->pls.setConfig(sim::LimitSwitch::firstAdvanceIndex + 4, 9);
    f->pls.setOffset(25);
    QVERIFY(f->goOnline());
    QCOMPARE(f->entry(3)->text(), QString("100"));
    QCOMPARE(f->entry(19)->text(), QString("200"));
    // Channel 0, holding a pulse train, and channel 5, cleared, both show the "****" marker in
    // their ON and OFF boxes.
    for (int index : {0, 16, 5, 21}) QCOMPARE(f->entry(index)->text(), QString("****"));
    QCOMPARE(f->cfg(6), QString("9"));
    QCOMPARE(f->panel(1), QString("RPM: 0"));
    QCOMPARE(f->panel(3), QString("Offset: 25"));
    QCOMPARE(f->panel(4), QString("Scale: 360"));
    // Reading back changes nothing in the record.
    QCOMPARE(f->setpoint(3), core::defaultSetupRecord().Setpoint[3]);
    QVERIFY(f->takeEvents().empty());
}

void tst_Timing::channelEditSendsItsCommandOnce_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // -1 marks rows where the record must keep its earlier value.
    QTest::addColumn<int>("stored");  // the record's entry for the box afterwards
    QTest::addColumn<Events>("events");
    QTest::addColumn<QString>("refusal");  // the box's message, if any

    // Each accepted change goes out as a clear of the channel followed by the new single setpoint
    // pair, with the unchanged half taken from the other box.
    const Events set120{"clear ch3", "single ch3 on=120 off=200"};
    QTest::newRow("ON of channel 3") << 3 << "120"
                                     << "120" << 120 << set120 << "";
    QTest::newRow("OFF of channel 3")
        << 19 << "250"
        << "250" << 250 << Events{"clear ch3", "single ch3 on=100 off=250"} << "";
    QTest::newRow("12.6 is rounded to 13")
        << 3 << "12.6"
        << "13" << 13 << Events{"clear ch3", "single ch3 on=13 off=200"} << "";
    // 359.4 would round to 359, but the range is checked before rounding, so it is refused and the
    // box goes back to 100.
    QTest::newRow("359.4 is out of range before rounding") << 3 << "359.4"
                                                           << "100" << -1 << Events{} << "range";
    QTest::newRow("letters") << 3 << "abc"
                             << "100" << -1 << Events{} << "range";
    QTest::newRow("ON equal to OFF") << 3 << "200"
                                     << "100" << -1 << Events{} << "equal";
    QTest::newRow("unchanged sends nothing") << 3 << "100"
                                             << "100" << -1 << Events{} << "";
    QTest::newRow("**** may be left as it is") << 5 << "****"
                                               << "****" << -1 << Events{} << "";
    // Channel 5's OFF box still shows "****", so an ON value alone cannot form a pair and is only
    // stored.
    QTest::newRow("beside a **** box only the record changes") << 5 << "50"
                                                               << "50" << 50 << Events{} << "";
    // Channel 0's ON value waits for its OFF box to be committed, as
    // syncOnDivisionGoesOutWithTheOffCommit shows.
    QTest::newRow("channel 0 ON alone sends nothing") << 0 << "10"
                                                      << "10" << 10 << Events{} << "";
    QTest::newRow("channel 0 may have equal divisions beside a number")
        << 16 << "15"
        << "15" << 15 << Events{} << "";
}

void tst_Timing::channelEditSendsItsCommandOnce() {
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    QFETCH(Events, events);
    QFETCH(QString, refusal);
    QVERIFY(f->goOnline());
    // Maps an entry box to its record index. Example: box 19 gives 19 % 16 + 8 = 11, box 3 gives
    // 3, box 16 gives 8.
    const int recordEntry = index % 16 + (index >= 16 ? 8 : 0);
    const std::int16_t before = f->setpoint(recordEntry);
    // The refusal box is shown during type(), so its Ok answer must be given before typing.
    if (refusal == "range") f->prompter.answer(link::Answer::Ok);
    if (refusal == "equal") f->prompter.answer(link::Answer::Ok);

    f->type(f->entry(index), typed);

    QCOMPARE(f->entry(index)->text(), shown);
    // Rows with stored -1 expect the value read before typing, so a refused or unchanged entry
    // must leave the record alone.
    QCOMPARE(f->setpoint(recordEntry), stored < 0 ? before : std::int16_t(stored));
    QCOMPARE(f->takeEvents(), events);
    if (refusal == "range") QCOMPARE(f->prompter.messages().back(), channelRangeBox());
    if (refusal == "equal") {
        QCOMPARE(f->prompter.messages().back(),
                 box("ON Setpoint cannot Equal OFF Setpoint", "Set-up", link::Icon::Information));
    }
    // A refused entry keeps the focus so it can be corrected at once.
    if (!refusal.isEmpty()) QVERIFY(f->entry(index)->hasFocus());
    // Leaving the box again, or the next passes, send nothing more.
    f->button("cmdDefault")->setFocus();
    const auto sent = f->port.sentBytes().size();
    STEP_VERIFY_IN(f->window.get(), f->port.sentBytes().size() > sent + 20);
    QCOMPARE(f->takeEvents(), Events{});
}

void tst_Timing::syncOnDivisionGoesOutWithTheOffCommit() {
    f->pls.setPulseTrain(0, 0, 10, 20);
    // Drops the events of reprogramming the pulse train, so only the window's own commands are
    // compared.
    f->pls.clearEvents();
    QVERIFY(f->goOnline());
    // The board's pulse train cannot be read back: the boxes show "****" and read as 0.
    f->type(f->entry(0), "12");
    QCOMPARE(f->takeEvents(), Events{});  // the OFF box still shows a marker
    f->type(f->entry(16), "24");
    QCOMPARE(f->takeEvents(), Events{"pulse ch0 start=0 on=12 off=24"});
    // An ON change is sent when the OFF box is committed, even unchanged.
    f->type(f->entry(0), "6");
    QCOMPARE(f->takeEvents(), Events{});
    f->type(f->entry(16), "24");
    QCOMPARE(f->takeEvents(), Events{"pulse ch0 start=0 on=6 off=24"});
    f->type(f->entry(16), "24");
    QCOMPARE(f->takeEvents(), Events{});
    // After all of this the record holds the last ON and OFF divisions, 6 and 24.
    QCOMPARE(f->setpoint(0), std::int16_t(6));
    QCOMPARE(f->setpoint(8), std::int16_t(24));
}

void tst_Timing::arrowProgramsTheChannelAtOnce() {
    QVERIFY(f->goOnline());
    // An arrow press commits immediately, without leaving the box, and focus moves to cmdDefault.
    f->control<widgets::UpDownArrows>("updChannel(3)")->stepUp();
    QCOMPARE(f->takeEvents(), (Events{"clear ch3", "single ch3 on=101 off=200"}));
    QCOMPARE(f->entry(3)->text(), QString("101"));
    QCOMPARE(f->setpoint(3), std::int16_t(101));
    QVERIFY(f->button("cmdDefault")->hasFocus());
    // Refused by the link (above the scale factor's range): its box, then the window's.
    f->pls.setScaleFactor(201);
    f->prompter.answer(link::Answer::Ok);
    f->prompter.answer(link::Answer::Ok);
    f->control<widgets::UpDownArrows>("updChannel(19)")->stepUp();
    QCOMPARE(f->prompter.messages().back(),
             box("Unable to Successfully Program Setpoint for Channel CH3.", "Channel Setpoint",
                 link::Icon::Critical));
    // The refused step still stays in the record: OFF is 201.
    QCOMPARE(f->setpoint(11), std::int16_t(201));
}

// A press that cannot step must not send a clear-and-set to the running machine.
void tst_Timing::arrowAtTheEndOfTheRangeSendsNothing() {
    // Channel 3 now sits at both ends of the range, ON 0 and OFF 359, so one arrow in each
    // direction has nowhere to go.
    f->pls.setSingleSetpoint(3, 0, 359);
    f->pls.clearEvents();
    QVERIFY(f->goOnline());
    STEP_COMPARE_IN(f->window.get(), f->entry(19)->text(), QString("359"));
    const auto arrow = [this](int index, const char* which) {
        return f->control(indexed("updChannel", index))->findChild<QToolButton*>(which);
    };
    QTest::mouseClick(arrow(19, "up"), Qt::LeftButton);
    QTest::mouseClick(arrow(3, "down"), Qt::LeftButton);
    QCOMPARE(f->takeEvents(), Events{});
    QCOMPARE(f->entry(19)->text(), QString("359"));
    QCOMPARE(f->entry(3)->text(), QString("0"));
    // Neither arrow shows a box: the press is ignored silently.
    QVERIFY(f->prompter.shown().empty());
    // Stepping away from the end works again: OFF moves to 358 and is sent with the clear.
    QTest::mouseClick(arrow(19, "down"), Qt::LeftButton);
    QCOMPARE(f->takeEvents(), (Events{"clear ch3", "single ch3 on=0 off=358"}));
}

// Recall Channel commits the edit but leaves the focus in the box (its button takes none):
// what is typed there next is checked, stored and sent on leaving, as any edit.
void tst_Timing::valueTypedAfterRecallChannelIsCheckedAndSent() {
    QVERIFY(f->goOnline());
    // Makes channel 3 the channel Recall Channel acts on.
    f->type(f->tmg(1), "3");
    EntryBox* on = f->entry(3);
    QTest::mouseClick(on, Qt::LeftButton);
    // Typed but not yet committed: the click on Recall Channel below is what commits it.
    QTest::keyClicks(on, "120");
    QTest::mouseClick(f->button("cmdRecallChan"), Qt::LeftButton);
    QCOMPARE(f->takeEvents(), (Events{"clear ch3", "single ch3 on=120 off=200"}));
    QVERIFY(on->hasFocus());
    QCOMPARE(on->text(), QString("120"));

    // Counted before the next boxes so only the refusal of 400 is compared.
    const std::size_t shown = f->prompter.shown().size();
    f->prompter.answer(link::Answer::Ok);
    // Three backspaces remove the "120" left in the box.
    for (int i = 0; i < 3; ++i) QTest::keyClick(on, Qt::Key_Backspace);
    QTest::keyClicks(on, "400");
    QTest::keyClick(on, Qt::Key_Tab);
    QCOMPARE(f->messagesSince(shown), std::vector<link::Message>{channelRangeBox()});
    // The refused value is replaced by the last good one, and focus stays so the next keys replace
    // the selected text.
    QCOMPARE(on->text(), QString("120"));
    QVERIFY(on->hasFocus());

    QTest::keyClicks(on, "150");  // over the selected text
    QTest::keyClick(on, Qt::Key_Tab);
    QCOMPARE(f->takeEvents(), (Events{"clear ch3", "single ch3 on=150 off=200"}));
    QCOMPARE(f->setpoint(3), std::int16_t(150));
}

// A typed entry the board does not take: the link's own box, if it has one, then the
// window's, which names the channel with a leading zero; the entry stands and the record
// keeps it.
void tst_Timing::typedEntryTheBoardRefusesStaysInTheRecord() {
    // The window's box; the channel name is passed in because typed entries and arrow presses
    // spell it differently.
    const auto unprogrammed = [](const std::string& channel) {
        return box("Unable to Successfully Program Setpoint for Channel " + channel + ".",
                   "Channel Setpoint", link::Icon::Critical);
    };
    QVERIFY(f->goOnline());
    // Discards what the online build programmed.
    f->takeEvents();

    // Refused by the link: the OFF setpoint lies above the board's scale factor.
    f->pls.setScaleFactor(150);
    f->prompter.answer(link::Answer::Ok);
    f->prompter.answer(link::Answer::Ok);
    auto shown = f->prompter.messages().size();
    f->type(f->entry(3), "120");
    QCOMPARE(f->messagesSince(shown),
             (std::vector<link::Message>{
                 box("Setpoint setting 200 is greater than scale factor.\r\n\r\nChannel can not "
                     "be programmed.",
                     "PLS Single Setpoint", link::Icon::Warning),
                 unprogrammed("CH03")}));
    QCOMPARE(f->entry(3)->text(), QString("120"));
    QVERIFY(!f->entry(3)->hasFocus());
    // The record keeps the typed 120 even though the board did not take it, and nothing was
    // programmed.
    QCOMPARE(f->setpoint(3), std::int16_t(120));
    QCOMPARE(f->takeEvents(), Events{});

    // The pulse train's divisions do not divide the scale factor.
    f->pls.setScaleFactor(360);
    // Committed before the boxes are primed: channel 0's ON change alone sends nothing and shows
    // no box.
    f->type(f->entry(0), "12");
    f->prompter.answer(link::Answer::Ok);
    f->prompter.answer(link::Answer::Ok);
    shown = f->prompter.messages().size();
    // 12 plus 25 is 37, not a multiple of 360, so the pulse train is refused.
    f->type(f->entry(16), "25");
    QCOMPARE(f->messagesSince(shown),
             (std::vector<link::Message>{
                 box("ON Division Plus OFF Division\r\nMust be a Multiple of 360.\r\n\r\nPLS "
                     "Channel will not be Programmed.",
                     "PLS Pulse Train", link::Icon::Warning),
                 unprogrammed("CH00")}));
    QCOMPARE(f->entry(16)->text(), QString("25"));
    QCOMPARE(f->setpoint(0), std::int16_t(12));
    QCOMPARE(f->setpoint(8), std::int16_t(25));
    QCOMPARE(f->takeEvents(), Events{});

    // Not taken on the wire (the answer to the last byte of the clear before the setpoint
    // comes back wrong): the window's box only. From the arrow the same failure reads CH3.
    for (const bool arrow : {false, true}) {
        // The fault is set 12 bytes past what the board has received so far, which is where the
        // existing comment places the clear's last byte.
        f->board.faults().wrongEchoOn = f->board.bytesReceived() + 12;
        f->prompter.answer(link::Answer::Ok);
        shown = f->prompter.messages().size();
        if (arrow) {
            f->control<widgets::UpDownArrows>("updChannel(19)")->stepUp();
        } else {
            f->type(f->entry(19), "250");
        }
        QCOMPARE(f->messagesSince(shown),
                 std::vector<link::Message>{unprogrammed(arrow ? "CH3" : "CH03")});
        // The arrow steps from the 250 that the typed attempt left behind, so it ends at 251.
        QCOMPARE(f->setpoint(11), std::int16_t(arrow ? 251 : 250));
        QCOMPARE(f->entry(19)->text(), QString(arrow ? "251" : "250"));
    }
}

void tst_Timing::enterMovesOnLikeTabAndFromTheOffsetToSetOffset() {
    // The machine is standing, so the offset box and Set Offset are enabled.
    QVERIFY(f->goOnline());  // standing still: the offset controls are open
    QTest::mouseClick(f->entry(3), Qt::LeftButton);
    QTest::keyClick(f->entry(3), Qt::Key_Tab);
    QWidget* afterTab = QApplication::focusWidget();
    QVERIFY(qobject_cast<EntryBox*>(afterTab) != nullptr);
    QVERIFY(afterTab != f->entry(3));
    QTest::mouseClick(f->entry(3), Qt::LeftButton);
    // Return on an unchanged value moves focus exactly as Tab did and leaves the value as it was.
    QTest::keyClick(f->entry(3), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), afterTab);
    QCOMPARE(f->entry(3)->text(), QString("100"));

    QTest::mouseClick(f->tmg(0), Qt::LeftButton);
    QTest::keyClicks(f->tmg(0), "45");
    // The keypad Enter key on the offset box moves focus to Set Offset without setting the offset
    // or sending anything.
    QTest::keyClick(f->tmg(0), Qt::Key_Enter);
    QVERIFY(f->button("cmdSetOffset")->hasFocus());
    QCOMPARE(f->tmg(0)->text(), QString("45"));
    QCOMPARE(f->takeEvents(), Events{});
}

void tst_Timing::tabsShowOneFrameAtATime() {
    auto* tabs = f->control<QTabBar>("tbsTiming");
    QCOMPARE(tabs->tabText(0), QString("&Timing Channels"));
    QCOMPARE(tabs->tabText(1), QString("P&LS Configuration"));
    QCOMPARE(tabs->tabText(2), QString("Timing &Wheel"));
    QWidget* channels = f->control("fraTiming(0)");
    QWidget* config = f->control("fraTiming(1)");
    QWidget* wheel = f->control("fraTiming(2)");
    QVERIFY(channels->isVisible());
    QVERIFY(!config->isVisible());
    QVERIFY(!wheel->isVisible());
    // Covers moving forward, moving back, skipping a tab and returning to the middle tab; clicking
    // at the centre of the tab's rectangle selects it.
    for (const int tab : {1, 0, 2, 1}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QCOMPARE(tabs->currentIndex(), tab);
        QCOMPARE(channels->isVisible(), tab == 0);
        QCOMPARE(config->isVisible(), tab == 1);
        QCOMPARE(wheel->isVisible(), tab == 2);
    }
}

void tst_Timing::failedRecallShowsDashesAndItsBox() {
    QVERIFY(f->goOnline());
    // The board's recall answer is made to go wrong.
    f->pls.faults().recallHighByte = true;
    f->tmg(1)->setText("3");
    f->prompter.answer(link::Answer::Ok);
    f->button("cmdRecallChan")->click();
    QCOMPARE(f->prompter.messages().back(),
             box("Unable to Recall Channel ch3", "Channel Recall", link::Icon::Information));
    // A failed recall shows "---" in both of the channel's boxes instead of a value.
    QCOMPARE(f->entry(3)->text(), QString("---"));
    QCOMPARE(f->entry(19)->text(), QString("---"));
    // A box showing a marker reads 0, and leaving it unchanged is refused with 0 put back.
    f->prompter.answer(link::Answer::Ok);
    QTest::mouseClick(f->entry(3), Qt::LeftButton);
    QTest::keyClick(f->entry(3), Qt::Key_Return);
    QCOMPARE(f->prompter.messages().back(), channelRangeBox());
    QCOMPARE(f->entry(3)->text(), QString("0"));
}

void tst_Timing::clearChannelOnlineClearsAndStoresTheRecall() {
    f->pls.setSingleSetpoint(4, 30, 60);
    QVERIFY(f->goOnline());
    // The record gets non-zero values for channel 3 first, so the clear zeroing them can be seen.
    f->window->state().document().setSetpoint(3, 100);
    f->window->state().document().setSetpoint(11, 200);
    f->tmg(1)->setText("3");
    // Yes answers the clear question shown below.
    f->prompter.answer(link::Answer::Yes);
    f->button("cmdClearChan")->click();
    QCOMPARE(f->prompter.messages().back(),
             box("You are about to Clear Channel CH03.\r\n\r\nDo you wish to continue?",
                 "Clear Channel", link::Icon::Question, link::Buttons::YesNoCancel));
    QCOMPARE(f->takeEvents(), Events{"clear ch3"});
    // A cleared channel shows "****" in both boxes and is stored as 0 in the record.
    QCOMPARE(f->entry(3)->text(), QString("****"));
    QCOMPARE(f->entry(19)->text(), QString("****"));
    QCOMPARE(f->setpoint(3), std::int16_t(0));
    QCOMPARE(f->setpoint(11), std::int16_t(0));

    // Recall Channel only shows what the board holds.
    f->tmg(1)->setText("4");
    f->button("cmdRecallChan")->click();
    QCOMPARE(f->entry(4)->text(), QString("30"));
    QCOMPARE(f->entry(20)->text(), QString("60"));
    // The recalled 30 is shown only; the record keeps its default value for channel 4.
    QCOMPARE(f->setpoint(4), core::defaultSetupRecord().Setpoint[4]);

    // Answered No, the clear is abandoned and nothing is sent.
    f->prompter.answer(link::Answer::No);
    f->button("cmdClearChan")->click();
    QCOMPARE(f->takeEvents(), Events{});
}

void tst_Timing::clearChannelOfflineTouchesOnlyTheRecord() {
    // A reference to the live record, so each check below sees its current values.
    const core::SetupRecord& record = f->window->state().CurrentSetup();
    f->window->state().document().setSetpoint(6, 11);
    f->window->state().document().setSetpoint(14, 22);
    // Offline editing enables Clear Channel without a board.
    f->find<QAction>("mnuEditOfflineEditing")->trigger();
    STEP_COMPARE_IN(f->window.get(), f->entry(6)->text(), QString("11"));
    f->tmg(1)->setText("6");
    f->prompter.answer(link::Answer::Yes);
    f->button("cmdClearChan")->click();
    QCOMPARE(f->entry(6)->text(), QString("****"));
    QCOMPARE(f->entry(22)->text(), QString("****"));
    QCOMPARE(record.Setpoint[6], std::int16_t(0));
    QCOMPARE(record.Setpoint[14], std::int16_t(0));
    // An offline entry changes the record only.
    f->type(f->entry(2), "44");
    QCOMPARE(record.Setpoint[2], std::int16_t(44));
    QVERIFY(f->port.wire().empty());
    // Later passes do not redraw channel 6 from any other source; it still shows "****".
    STEP_COMPARE_IN(f->window.get(), f->entry(6)->text(), QString("****"));
}

void tst_Timing::failedClearAsksAgainOrShowsDashes() {
    const auto question =
        box("You are about to Clear Channel CH03.\r\n\r\nDo you wish to continue?", "Clear Channel",
            link::Icon::Question, link::Buttons::YesNoCancel);
    const auto unable = box("Unable to Clear Channel", "Clear Channel", link::Icon::Question,
                            link::Buttons::RetryCancel);
    QVERIFY(f->goOnline());
    f->window->state().document().setSetpoint(3, 100);
    f->window->state().document().setSetpoint(11, 200);
    f->tmg(1)->setText("3");
    f->takeEvents();

    // The answer to the last byte of the clear comes back wrong; Cancel gives the channel up.
    f->board.faults().wrongEchoOn = f->board.bytesReceived() + 8;
    f->prompter.answer(link::Answer::Yes);
    f->prompter.answer(link::Answer::Cancel);
    auto shown = f->prompter.messages().size();
    f->button("cmdClearChan")->click();
    QCOMPARE(f->messagesSince(shown), (std::vector<link::Message>{question, unable}));
    // Cancel shows "---" and leaves the record's 100 and 200 as they were.
    QCOMPARE(f->entry(3)->text(), QString("---"));
    QCOMPARE(f->entry(19)->text(), QString("---"));
    QCOMPARE(f->setpoint(3), std::int16_t(100));
    QCOMPARE(f->setpoint(11), std::int16_t(200));

    // Retry asks the question again; cleared then, the channel is recalled into the record.
    f->takeEvents();
    f->board.faults().wrongEchoOn = f->board.bytesReceived() + 8;
    f->prompter.answer(link::Answer::Yes);
    // Answers in order: Yes to the question, Retry to the failure, Yes to the question asked
    // again.
    f->prompter.answer(link::Answer::Retry);
    f->prompter.answer(link::Answer::Yes);
    shown = f->prompter.messages().size();
    f->button("cmdClearChan")->click();
    QCOMPARE(f->messagesSince(shown), (std::vector<link::Message>{question, unable, question}));
    // Both attempts reached the board as clears; only the second was answered correctly.
    QCOMPARE(f->takeEvents(), (Events{"clear ch3", "clear ch3"}));
    QCOMPARE(f->entry(3)->text(), QString("****"));
    QCOMPARE(f->entry(19)->text(), QString("****"));
    QCOMPARE(f->setpoint(3), std::int16_t(0));
    QCOMPARE(f->setpoint(11), std::int16_t(0));
}

void tst_Timing::channelCommandsCheckThePlsChannelBox() {
    QVERIFY(f->goOnline());
    const auto rangeBox = box("Only a Number Between 0 and 7 can be Entered", "Resolver Offset",
                              link::Icon::Information);
    // Each bad text, out of range, fractional or not a number, is refused by both commands before
    // any byte is sent, and the box is reset to 0.
    for (const char* typed : {"8", "7.4", "x"}) {
        for (const char* command : {"cmdClearChan", "cmdRecallChan"}) {
            f->tmg(1)->setText(typed);
            f->prompter.answer(link::Answer::Ok);
            const auto sent = f->port.sentBytes().size();
            f->button(command)->click();
            QCOMPARE(f->prompter.messages().back(), rangeBox);
            QCOMPARE(f->port.sentBytes().size(), sent);
            QCOMPARE(f->tmg(1)->text(), QString("0"));
        }
    }
    // Typed and left by a click on the button: one check, by the command.
    f->tmg(1)->setFocus();
    f->prompter.answer(link::Answer::Ok);
    QTest::keyClicks(f->tmg(1), "9");
    QTest::mouseClick(f->button("cmdClearChan"), Qt::LeftButton);
    QCOMPARE(f->prompter.messages().back(), rangeBox);
    // After the refusal, focus returns to the PLS channel box.
    QVERIFY(f->tmg(1)->hasFocus());
    QCOMPARE(f->takeEvents(), Events{});
    // An edit starts from the number the box's text begins with.
    f->button("cmdDefault")->setFocus();
    // Focus is moved away first so the click below is the one that enters the box.
    f->tmg(1)->setText("5abc");
    QTest::mouseClick(f->tmg(1), Qt::LeftButton);
    QCOMPARE(f->tmg(1)->text(), QString("5"));
    QCOMPARE(f->tmg(1)->selectedText(), QString("5"));
}

void tst_Timing::positionIsReadOnlyAtFiftyRpmOrLess_data() {
    QTest::addColumn<int>("rpm");
    QTest::addColumn<bool>("positionRead");
    // 50 is the highest speed at which the position is still read.
    QTest::newRow("50 RPM") << 50 << true;
    QTest::newRow("51 RPM") << 51 << false;
}

void tst_Timing::positionIsReadOnlyAtFiftyRpmOrLess() {
    QFETCH(int, rpm);
    QFETCH(bool, positionRead);
    f->pls.setSpeed(rpm);
    QVERIFY(f->goOnline());
    const auto sent = f->port.sentBytes().size();
    // Waiting for the RPM text makes sure a pass has read this speed before the byte count is
    // taken for the check.
    STEP_COMPARE_IN(f->window.get(), f->panel(1), QString("RPM: %1").arg(rpm));
    // More than 40 further bytes leave room for at least one full later pass before the position
    // select is looked for.
    STEP_VERIFY_IN(f->window.get(), f->port.sentBytes().size() > sent + 40);
    QCOMPARE(f->selected(sent, 72) > 0, positionRead);
    if (positionRead) {
        // When read, the panel shows a position and not the fixed text used at higher speeds.
        QVERIFY(f->panel(2) != "Position: 888");
        QVERIFY(f->panel(2).startsWith("Position: "));
    } else {
        QCOMPARE(f->panel(2), QString("Position: 888"));
    }
}

void tst_Timing::setOffsetOpensOnlyWhileTheMachineStands() {
    QVERIFY(f->goOnline());
    const QStringList offsetControls{"fraTmg(1)", "txtTmg(0)", "updTmg(0)", "cmdSetOffset"};
    // True only if all four offset controls match the wanted state.
    const auto allEnabled = [&](bool enabled) {
        for (const QString& name : offsetControls) {
            if (f->control(name)->isEnabled() != enabled) return false;
        }
        return true;
    };
    QVERIFY(allEnabled(true));  // 0 RPM
    // Any speed above 0 closes the offset controls on the next pass.
    f->pls.setSpeed(1);
    STEP_VERIFY_IN(f->window.get(), allEnabled(false));
    f->pls.setSpeed(0);
    STEP_VERIFY_IN(f->window.get(), allEnabled(true));
    f->find<QAction>("mnuViewOffline")->trigger();
    STEP_COMPARE_IN(f->window.get(), f->panel(1), QString("RPM: -"));
    f->find<QAction>("mnuEditOfflineEditing")->trigger();
    STEP_VERIFY_IN(f->window.get(), f->entry(3)->isEnabled());
    // Offline editing opens the channel table but never the offset controls.
    QVERIFY(allEnabled(false));
}

void tst_Timing::setOffsetAnsweredNoOrRefusedSetsTheBoxToZero() {
    QVERIFY(f->goOnline());
    f->tmg(0)->setText("45");
    // Answered No, the offset box goes back to 0 and nothing is sent.
    f->prompter.answer(link::Answer::No);
    f->button("cmdSetOffset")->click();
    QCOMPARE(f->prompter.messages().back(),
             box("You are about to Change the Resolver Offset.\r\n\r\nDo you wish to continue?",
                 "Set Offset", link::Icon::Question, link::Buttons::YesNoCancel));
    QCOMPARE(f->tmg(0)->text(), QString("0"));
    QCOMPARE(f->takeEvents(), Events{});

    // Out of range, before rounding: refused by the window, nothing asked.
    f->tmg(0)->setText("359.4");
    // Ok answers the window's range refusal; the question is never asked, so no Yes is given.
    f->prompter.answer(link::Answer::Ok);
    f->button("cmdSetOffset")->click();
    QCOMPARE(f->prompter.messages().back(), box("Only a Number Between 0 and 359 can be Entered",
                                                "Resolver Offset", link::Icon::Information));

    // The link refuses a position above the board's scale factor.
    f->pls.setScaleFactor(100);
    f->tmg(0)->setText("200");
    // In order: Yes to the question, then Ok to the link's refusal and Ok to the window's box.
    f->prompter.answer(link::Answer::Yes);
    f->prompter.answer(link::Answer::Ok);
    f->prompter.answer(link::Answer::Ok);
    const std::int16_t offsetBefore = f->window->state().CurrentSetup().PlsOffset;
    f->button("cmdSetOffset")->click();
    QCOMPARE(f->prompter.messages().back(), box("Unable to Successfully Set the Resolver Offset",
                                                "Resolver Offset", link::Icon::Critical));
    QCOMPARE(f->tmg(0)->text(), QString("0"));
    // The failed attempt leaves the record's offset and the board untouched.
    QCOMPARE(f->window->state().CurrentSetup().PlsOffset, offsetBefore);
    QCOMPARE(f->takeEvents(), Events{});
}

void tst_Timing::setOffsetStoresTheOffsetTheBoardHolds() {
    // The board starts with offset 10 at position 100.
    f->pls.setOffset(10);
    f->pls.setPosition(100);
    QVERIFY(f->goOnline());
    f->tmg(0)->setText("0");
    f->prompter.answer(link::Answer::Yes);
    f->button("cmdSetOffset")->click();
    // Setting the position to 0 leaves the board holding offset 110, which equals the old offset
    // 10 plus the position 100.
    QCOMPARE(f->takeEvents(), Events{"offset 110"});
    // The record stores the offset the board now holds, not the 0 typed.
    QCOMPARE(f->window->state().CurrentSetup().PlsOffset, std::int16_t(110));
    QCOMPARE(f->tmg(0)->text(), QString("0"));
    STEP_COMPARE_IN(f->window.get(), f->panel(3), QString("Offset: 110"));
    f->find<QAction>("mnuViewOffline")->trigger();
    STEP_COMPARE_IN(f->window.get(), f->panel(1), QString("RPM: -"));
    // Offline, the offset panel comes from the record, so the stored 110 still shows.
    QCOMPARE(f->panel(3), QString("Offset: 110"));
}

void tst_Timing::resetPlsConfigSendsTheRecordsConfiguration() {
    core::SetupDocument& setup = f->window->state().document();
    // Program 3, count 8, advances 1 to 8 and scale 360 give distinct values, so each value can be
    // found in the blocks sent.
    setup.setPlsProgram(3);
    setup.setChannelCount(8);
    for (int c = 0; c < 8; ++c) setup.setAdvance(c, std::int16_t(c + 1));
    setup.setScaleFactor(360);
    QVERIFY(f->goOnline());
    f->takeEvents();
    f->button("cmdResetPLSConfig")->click();
    // As expected here: block 1 carries the program and the first four advances, block 2 the next
    // four, block 3 only zeros, block 4 the channel count; the scale factor follows the blocks.
    QCOMPARE(f->takeEvents(),
             (Events{"config block 1: 3 1 2 3 4 0", "config block 2: 5 6 7 8 0 0",
                     "config block 3: 0 0 0 0 0 0", "config block 4: 8 0 0 0 0 0", "scale 360"}));
    // The tab shows what the board holds now.
    QCOMPARE(f->cfg(0), QString("8"));
    QCOMPARE(f->cfg(1), QString("3"));
    QCOMPARE(f->cfg(2), QString("1"));
    QCOMPARE(f->cfg(9), QString("8"));
}

void tst_Timing::resetPlsConfigFailureShowsDashesOnCancel() {
    QVERIFY(f->goOnline());
    // The answer to the first byte of the first block comes back wrong.
    f->board.faults().wrongEchoOn = f->board.bytesReceived() + 3;
    f->prompter.answer(link::Answer::Cancel);
    f->button("cmdResetPLSConfig")->click();
    QCOMPARE(f->prompter.messages().back(),
             box("Unable to Reset PLS Configuration Parameters", "PLS Config Download",
                 link::Icon::Question, link::Buttons::RetryCancel));
    // All ten configuration labels show "---" after Cancel.
    for (int i = 0; i < 10; ++i) QCOMPARE(f->cfg(i), QString("---"));
}

void tst_Timing::resetPlsConfigRetryWritesAgain() {
    core::SetupDocument& setup = f->window->state().document();
    setup.setPlsProgram(2);
    setup.setChannelCount(6);
    for (int c = 0; c < 7; ++c) setup.setAdvance(c, std::int16_t(c + 1));
    // 300 lies outside the 0 to 255 a configuration value may take, so the link refuses the
    // record.
    setup.setAdvance(7, 300);
    setup.setScaleFactor(360);
    QVERIFY(f->goOnline());
    f->takeEvents();
    // The link refuses the record's value before anything is sent; Retry writes the record
    // as it stands by then.
    f->prompter.answer(link::Answer::Ok);
    // The Retry answer also sets the bad advance to 8, so the retried write sends the record as it
    // stands by then.
    f->prompter.respond([&](const link::Message&) {
        setup.setAdvance(7, 8);
        return link::Answer::Retry;
    });
    const auto shown = f->prompter.messages().size();
    f->button("cmdResetPLSConfig")->click();
    // The link's warning is answered by the queued Ok; the Retry box is answered by the handler.
    QCOMPARE(f->messagesSince(shown),
             (std::vector<link::Message>{
                 box("PLS Configuration value 300 is out of range (0-255).\r\n\r\nThe PLS "
                     "Configuration will not be Programmed.",
                     "PLS Configuration", link::Icon::Warning),
                 box("Unable to Reset PLS Configuration Parameters", "PLS Config Download",
                     link::Icon::Question, link::Buttons::RetryCancel)}));
    // Only the retried write reached the board, with the count 6 in block 4 and the last advance
    // now 8.
    QCOMPARE(f->takeEvents(),
             (Events{"config block 1: 2 1 2 3 4 0", "config block 2: 5 6 7 8 0 0",
                     "config block 3: 0 0 0 0 0 0", "config block 4: 6 0 0 0 0 0", "scale 360"}));
    QCOMPARE(f->cfg(0), QString("6"));
    QCOMPARE(f->cfg(1), QString("2"));
    QCOMPARE(f->cfg(9), QString("8"));
}

void tst_Timing::downloadWhileOnlineRecallsAllEightChannels() {
    QVERIFY(f->goOnline());
    // Programmed after going online, so only a recall can bring 30 and 60 into view.
    f->pls.setSingleSetpoint(4, 30, 60);
    const auto sent = f->port.sentBytes().size();
    // Setting this flag makes the window recall every channel and then clear the flag.
    f->window->state().TimingDownloaded = true;
    // The flag is looked at before each read of a pass: the next scale read follows the
    // recalls.
    STEP_VERIFY_IN(f->window.get(),
                   !f->window->state().TimingDownloaded && f->selected(sent, 24) > 0);
    QCOMPARE(f->entry(4)->text(), QString("30"));
    QCOMPARE(f->entry(20)->text(), QString("60"));
    // Two recalls for a channel with a setpoint pair, one for the others.
    QCOMPARE(f->recalledChannels(sent), (std::vector<int>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
}

// The File menu's download with the window open: the window's reads wait while the transfer
// runs (events run between its rows), then it recalls what the download wrote.
void tst_Timing::downloadFromTheMenuKeepsTheWindowOffTheBoardUntilItEnds() {
    QVERIFY(f->goOnline());
    f->window->state().document().setSetpoint(4, 30);
    f->window->state().document().setSetpoint(12, 60);
    // Events are processed between the transfer's rows, so the window's service loop could run
    // during the transfer if nothing held it back.
    f->events.hook = [] { QCoreApplication::processEvents(); };
    // Answers the download's own confirmation.
    f->prompter.answer(link::Answer::Yes);
    const auto sent = f->port.sentBytes().size();

    f->find<QAction>("mnuFileDownloadData(0)")->trigger();

    QCOMPARE(f->selected(sent, 88), 0);  // no status read of the window in between
    // Only the transfer's own recalls: the snapshot's upload of the board's channels (two
    // for the board's channel 3 setpoint), then the verification of channels 1-7 as written
    // (two each for the set-up's channels 1 and 4).
    QCOMPARE(f->recalledChannels(sent),
             (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 1, 1, 2, 3, 4, 4, 5, 6, 7}));
    // The board's last event names channel 7, so the transfer ran to its last channel.
    QVERIFY(f->pls.events().back().find("ch7") != std::string::npos);
    // Without the hook, the transfer no longer runs events, and the window's own passes resume
    // normally.
    f->events.hook = nullptr;
    const auto afterTransfer = f->port.sentBytes().size();
    // A set, because the window's recall order and any repeats do not matter here, only that each
    // channel 0 to 7 was recalled after the transfer.
    const auto recalledSet = [&] {
        const auto recalled = f->recalledChannels(afterTransfer);
        return std::set<int>(recalled.begin(), recalled.end());
    };
    STEP_COMPARE_IN(f->window.get(), recalledSet(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(f->entry(4)->text(), QString("30"));
    QCOMPARE(f->entry(20)->text(), QString("60"));
}

// The build stops at the cable check; Retry leaves it to a later pass of the loop.
void tst_Timing::cableOffProgPortRetriesOnALaterPass() {
    // The cable is moved off PROG before going online, so the build stops at its cable check.
    f->board.setCable(sim::Cable::Cal);
    // The first answer: Retry while the cable is still wrong, so the box is asked again.
    f->prompter.answer(link::Answer::Retry);  // still on CAL: asked again
    // The second answer moves the cable to PROG and retries, so the build goes on in a later pass.
    f->prompter.respond([&](const link::Message&) {
        f->board.setCable(sim::Cable::Prog);
        return link::Answer::Retry;
    });
    QVERIFY(f->goOnline());
    // Exactly two cable boxes, one for each answer.
    QCOMPARE(f->prompter.messages(), (std::vector<link::Message>{progPortBox(), progPortBox()}));
    QCOMPARE(f->find<QLabel>("MODE")->text(), QString("ONLINE"));
    QCOMPARE(f->entry(3)->text(), QString("100"));
    QCOMPARE(f->entry(19)->text(), QString("200"));
}

void tst_Timing::cableOffProgPortCancelGoesOffline() {
    f->board.setCable(sim::Cable::Cal);
    // Cancel at the cable check abandons going online.
    f->prompter.answer(link::Answer::Cancel);
    f->find<QAction>("mnuViewOnline")->trigger();
    STEP_COMPARE_IN(f->window.get(), f->find<QLabel>("MODE")->text(), QString("OFFLINE"));
    // The port is closed again after the cancelled build.
    QVERIFY(!f->port.isOpen());
    QCOMPARE(f->prompter.messages(), std::vector<link::Message>{progPortBox()});
    // Nothing past the cable check was read.
    QCOMPARE(f->selected(0, sim::LimitSwitch::configUploadMode), 0);
    QVERIFY(f->recalledChannels(0).empty());
    QVERIFY(!f->button("cmdRecallChan")->isEnabled());
    QVERIFY(!f->entry(3)->isEnabled());
}

void tst_Timing::linkFailureTakesTheProgramOffline() {
    QVERIFY(f->goOnline());
    // The board stops answering; the no-reply box is answered Cancel.
    f->board.faults().silent = true;
    f->prompter.answer(link::Answer::Cancel);
    STEP_COMPARE_IN(f->window.get(), f->find<QLabel>("MODE")->text(), testing::offlineBoardSilent);
    STEP_COMPARE_IN(f->window.get(), f->panel(1), QString("RPM: -"));
    QVERIFY(!f->entry(3)->isEnabled());
    // One box in total: the no-reply box, with no further cable box.
    QCOMPARE(f->prompter.shown().size(), std::size_t{1});
}

// The board falls silent and comes back while its no-reply box is open: answered Retry,
// the window checks the cable and builds its online display again instead of going OFFLINE.
void tst_Timing::linkAlertAnsweredRetryRebuildsTheOnlineDisplay() {
    QVERIFY(f->goOnline());
    const auto sent = f->port.sentBytes().size();
    f->board.faults().silent = true;
    // The first responder brings the board back and moves the cable to CAL, answering Retry only
    // to a box that offers it.
    f->prompter.respond([&](const link::Message& message) {
        f->board.faults().silent = false;
        f->board.setCable(sim::Cable::Cal);  // the cable check of the rebuild then asks
        return message.buttons == link::Buttons::RetryCancel ? link::Answer::Retry
                                                             : link::Answer::Ok;
    });
    // The second responder answers the cable box raised by the rebuild, moves the cable back to
    // PROG and retries.
    f->prompter.respond([&](const link::Message& message) {
        if (message == progPortBox()) f->board.setCable(sim::Cable::Prog);
        return link::Answer::Retry;
    });
    // The rebuild recalls every channel once, and channel 3, which has a setpoint pair, twice.
    STEP_COMPARE_IN(f->window.get(), f->recalledChannels(sent),
                    (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7}));
    QCOMPARE(f->prompter.messages().back(), progPortBox());
    // Only the no-reply box and the cable box were shown.
    QCOMPARE(f->prompter.messages().size(), std::size_t{2});
    QCOMPARE(f->find<QLabel>("MODE")->text(), QString("ONLINE"));
    STEP_COMPARE_IN(f->window.get(), f->entry(19)->text(), QString("200"));
    STEP_VERIFY_IN(f->window.get(), f->button("cmdRecallChan")->isEnabled());
}

// Switch windows again and again while the timing window's passes run, and from inside the
// PROG PORT box of its build; run under the sanitizers.
void tst_Timing::switchingWindowsDuringPassesIsSafe() {
    QVERIFY(f->goOnline());
    // Thirty switches between the timing window and the main display; each round waits for more
    // than 4 further bytes, so a pass runs in the window that was just shown.
    for (int round = 0; round < 30; ++round) {
        f->window->ShowChild(round % 2 == 0 ? shell::ChildWindow::Timing
                                            : shell::ChildWindow::MainDisplay);
        const auto before = f->port.sentBytes().size();
        STEP_VERIFY_IN(f->window.get(), f->port.sentBytes().size() > before + 4);
    }
    // With the cable off PROG, every build of the timing window stops at its cable box.
    f->board.setCable(sim::Cable::Cal);
    int boxes = 0;
    for (int i = 1; i <= 5; ++i) {
        // Switches to the PMT window from inside the cable box, while the timing window's build is
        // still waiting on that box.
        f->prompter.respond([&](const link::Message&) {
            ++boxes;
            // The PMT window works on the CAL PORT the cable is on.
            f->window->ShowChild(shell::ChildWindow::PMT);
            return link::Answer::Retry;
        });
        f->window->ShowChild(shell::ChildWindow::Timing);
        // Each round shows its box exactly once before the test moves on.
        STEP_COMPARE_IN(f->window.get(), boxes, i);
        // Once the switch ends, only the PMT window is left open.
        STEP_COMPARE_IN(f->window.get(), f->window->findChildren<QMdiSubWindow*>().size(), 1);
        QCOMPARE(f->window->childWindow()->windowTitle(), QString("PMT"));
    }
}

// Builds the application object the widgets need and runs the slots; the .moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(tst_Timing)
#include "tst_timing.moc"
