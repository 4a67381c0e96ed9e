// The main display: live values through the PROG PORT, the record offline, its commands.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include "../support/EventCounter.h"
#include "../support/MainWindowFixture.h"
#include "../support/WindowSwitching.h"
#include "../support/WireDecoding.h"
#include "core/SetupFile.h"
#include "screens/LiveWindow.h"
#include "widgets/NumberText.h"
#include "widgets/UpDownArrows.h"

using namespace varnox;

namespace {

using testing::writtenBytes;

struct MainDisplay : testing::MainWindowFixture {
    MainDisplay() {
        window->show();
        QVERIFY2(QTest::qWaitForWindowExposed(window.get()), "main window not shown");
    }
    QLabel* box(int i) { return find<QLabel>(QString("lblDisplay(%1)").arg(i)); }
    QString text(int i) { return box(i)->text(); }
    void goOnline() { find<QAction>("mnuViewOnline")->trigger(); }
    void goOffline() { find<QAction>("mnuViewOffline")->trigger(); }
    void setBoard(const std::map<std::string, std::int64_t>& cells) {
        for (const auto& [address, value] : cells) board.memory().setCell(address, value);
    }
};

link::Message progPortBox() {
    return {"Connect Cable to PROG PORT of R6830", "VARNOX", link::Icon::Warning,
            link::Buttons::RetryCancel};
}

}  // namespace

class tst_MainDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void offlineShowsTheRecordGreyed();
    void onlineShowsTheBoardLive();
    void calibrationFollowsF42AndWritesF79();
    void wrongCableAsksOnEveryCycleUntilCancelGoesOffline();
    void alarmResetWritesF18BeforeW628();
    void arrowsSendOnePulseOnlineAndNothingOffline();
    void linkFailureSwitchesTheProgramOffline();
    void linkAlertAnsweredRetryChecksTheCableAgain();
    void failedReadsLeaveTheLastValueShown();
    void switchingWindowsDuringPassesIsSafe();
    void offlineDisplayShowsAChangedRecordWithoutWaitingForItsRest();
};

void tst_MainDisplay::offlineShowsTheRecordGreyed() {
    MainDisplay f;
    core::SetupDocument& setup = f.window->state().document();
    setup.setParameter(12, 1234567);
    setup.setParameter(13, 89);
    setup.setParameter(40, 1101);
    setup.setParameter(41, 25);
    setup.setParameter(42, 1);
    setup.setParameter(43, 30);
    setup.setParameter(44, 75);
    STEP_COMPARE_IN(f.window.get(), f.text(1), QString("1,234,567"));
    QCOMPARE(f.text(0), QString("-"));
    QCOMPARE(f.text(2), QString("89"));
    QCOMPARE(f.text(3), QString("1101"));
    QCOMPARE(f.text(4), QString("-25"));
    QCOMPARE(f.text(5), QString("30"));
    QCOMPARE(f.text(6), QString("75"));
    setup.setParameter(42, 0);
    STEP_COMPARE_IN(f.window.get(), f.text(4), QString("+25"));
    for (int i = 0; i < 7; ++i) {
        QVERIFY(!f.box(i)->isEnabled());
        // Greyed in the box's own 13-point bold.
        QCOMPARE(f.box(i)->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QColor("gray"));
        QCOMPARE(f.box(i)->font().pointSize(), 13);
        QVERIFY(f.box(i)->font().bold());
    }
    for (const char* name : {"cmdAlarmReset", "cmdCalibratePMT"}) {
        QVERIFY(!f.find<QPushButton>(name)->isEnabled());
    }
    QVERIFY(!f.find<QWidget>("updSetup(3)")->isEnabled());
    QVERIFY(!f.find<QWidget>("fraDisplay(3)")->isEnabled());
    QVERIFY(f.port.wire().empty());  // offline: the board is left alone
    STEP_COMPARE_IN(f.window.get(), f.find<QTextEdit>("txtMessageDisplay")->toPlainText(),
                    QString("Set-up Program is Currently OFFLINE"));
}

void tst_MainDisplay::onlineShowsTheBoardLive() {
    MainDisplay f;
    f.setBoard({{"W580", 620},
                {"D1100", 123456789},
                {"D1104", 4321},
                {"W1000", 1101},
                {"B1002", 25},
                {"B1003", 1},
                {"B1005", 31},
                {"B1004", 75}});
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.text(6), QString("75"));
    QCOMPARE(f.text(0), QString("620"));
    QCOMPARE(f.text(1), QString("123,456,789"));
    QCOMPARE(f.text(2), QString("4,321"));
    QCOMPARE(f.text(3), QString("1101"));
    QCOMPARE(f.text(4), QString("-25"));
    QCOMPARE(f.text(5), QString("31"));
    QVERIFY(f.box(0)->isEnabled());
    QVERIFY(f.find<QPushButton>("cmdAlarmReset")->isEnabled());
    // The values follow the board. A new count repaints its box alone, not the frame round it.
    // What is still to be painted of the window's first showing is painted first.
    f.window->repaint();
    testing::EventCounter paints(QEvent::Paint);
    QWidget* frame = f.box(1)->parentWidget();
    while (qobject_cast<QGroupBox*>(frame) == nullptr) frame = frame->parentWidget();
    for (QWidget* painted : {frame, static_cast<QWidget*>(f.box(1))}) {
        paints.watch(painted);
    }
    f.setBoard({{"B1003", 0}, {"D1100", 5}});
    STEP_COMPARE_IN(f.window.get(), f.text(4), QString("+25"));
    STEP_COMPARE_IN(f.window.get(), f.text(1), QString("5"));
    QTRY_VERIFY(paints.of(f.box(1)) > 0);
    QCOMPARE(paints.of(frame), 0);
    // The message box shows the poll's message.
    f.window->state().setSystemMessage("***** SYSTEM ALARM *****\r\n Timing Signal Fail \r\n\r\n");
    STEP_VERIFY_IN(f.window.get(),
                   f.find<QTextEdit>("txtMessageDisplay")->toPlainText().contains("Timing Signal"));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_MainDisplay::calibrationFollowsF42AndWritesF79() {
    MainDisplay f;
    f.goOnline();
    auto* calibrate = f.find<QPushButton>("cmdCalibratePMT");
    STEP_VERIFY_IN(f.window.get(), f.port.sentBytes().size() > 40);  // several passes
    QVERIFY(!calibrate->isEnabled());
    f.setBoard({{"F42", 1}});
    STEP_VERIFY_IN(f.window.get(), calibrate->isEnabled());
    calibrate->click();
    QCOMPARE(f.board.memory().cell("F79"), 1);
}

void tst_MainDisplay::wrongCableAsksOnEveryCycleUntilCancelGoesOffline() {
    MainDisplay f;
    f.board.setCable(sim::Cable::Cal);
    f.prompter.answer(link::Answer::Retry);
    f.prompter.answer(link::Answer::Retry);
    f.prompter.answer(link::Answer::Cancel);
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.find<QLabel>("MODE")->text(), QString("OFFLINE"));
    QCOMPARE(f.prompter.messages(),
             (std::vector<link::Message>{progPortBox(), progPortBox(), progPortBox()}));
    QVERIFY(!f.port.isOpen());
    QVERIFY(!f.box(0)->isEnabled());
}

void tst_MainDisplay::alarmResetWritesF18BeforeW628() {
    MainDisplay f;
    f.setBoard({{"F18", 1}, {"W628", 0x0F0F}});
    f.goOnline();
    STEP_VERIFY_IN(f.window.get(), f.find<QPushButton>("cmdAlarmReset")->isEnabled());
    f.port.clearWire();
    f.find<QPushButton>("cmdAlarmReset")->click();
    // F18 is bit 2 of byte 34; W628 is bytes 628 and 629.
    QCOMPARE(writtenBytes(f.port.sentBytes()),
             (std::vector<std::pair<int, int>>{{34, 0}, {628, 0}, {629, 0}}));
    QCOMPARE(f.board.memory().cell("F18"), 0);
    QCOMPARE(f.board.memory().cell("W628"), 0);
}

void tst_MainDisplay::arrowsSendOnePulseOnlineAndNothingOffline() {
    MainDisplay f;
    auto* gain = f.find<widgets::UpDownArrows>("updSetup(3)");
    auto* threshold = f.find<widgets::UpDownArrows>("updSetup(6)");
    gain->stepUp();  // offline: disabled and silent
    QVERIFY(f.port.wire().empty());
    f.goOnline();
    STEP_VERIFY_IN(f.window.get(), gain->isEnabled());
    const std::pair<widgets::UpDownArrows*, int> presses[] = {
        {gain, +1}, {gain, -1}, {threshold, +1}, {threshold, -1}};
    const char* flags[] = {"F75", "F76", "F77", "F78"};
    for (int i = 0; i < 4; ++i) {
        presses[i].second > 0 ? presses[i].first->stepUp() : presses[i].first->stepDown();
        QCOMPARE(f.board.memory().cell(flags[i]), 1);
        QVERIFY(f.find<QWidget>("cmdDefault")->hasFocus());
    }
}

void tst_MainDisplay::linkFailureSwitchesTheProgramOffline() {
    MainDisplay f;
    f.goOnline();
    STEP_VERIFY_IN(f.window.get(), f.box(0)->isEnabled());
    f.board.faults().silent = true;
    f.prompter.answer(link::Answer::Cancel);
    STEP_COMPARE_IN(f.window.get(), f.find<QLabel>("MODE")->text(), testing::offlineBoardSilent);
    STEP_VERIFY_IN(f.window.get(), !f.box(0)->isEnabled());
    QCOMPARE(f.prompter.shown().size(), std::size_t{1});
}

// The no-reply box answered Retry once the board answers again: the window checks the
// cable again before it reads on (the alert is over by the time its next step runs).
void tst_MainDisplay::linkAlertAnsweredRetryChecksTheCableAgain() {
    MainDisplay f;
    f.board.setCable(sim::Cable::Prog);
    f.goOnline();
    STEP_VERIFY_IN(f.window.get(), f.box(0)->isEnabled());
    f.board.faults().silent = true;
    f.prompter.respond([&](const link::Message&) {
        f.board.faults().silent = false;
        f.board.setCable(sim::Cable::Cal);  // the check that follows then asks for the cable
        return link::Answer::Retry;
    });
    f.prompter.respond([&](const link::Message&) {
        f.board.setCable(sim::Cable::Prog);
        return link::Answer::Retry;
    });
    STEP_COMPARE_IN(f.window.get(), f.prompter.messages().size(), std::size_t{2});
    QCOMPARE(f.prompter.messages().back(), progPortBox());
    QCOMPARE(f.find<QLabel>("MODE")->text(), QString("ONLINE"));
}

// Reads that fail on a wrong echo leave their boxes as they were: the link's stand-in "0"
// is no count of good cans.
void tst_MainDisplay::failedReadsLeaveTheLastValueShown() {
    MainDisplay f;
    f.setBoard({{"D1100", 123456}, {"D1104", 789}, {"B1004", 75}});
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.text(1), QString("123,456"));
    STEP_COMPARE_IN(f.window.get(), f.text(2), QString("789"));
    // From now on the echo of the address high byte 4 (D1100 and D1104) comes back wrong.
    f.board.setLog([&f](sim::Direction direction, std::uint8_t byte) {
        if (direction == sim::Direction::ToBoard && byte == 4) {
            f.board.faults().wrongEchoOn = f.board.bytesReceived();
        }
    });
    f.setBoard({{"B1004", 76}});
    STEP_COMPARE_IN(f.window.get(), f.text(6), QString("76"));  // a pass went by
    STEP_COMPARE_IN(f.window.get(), f.text(6), QString("76"));
    f.setBoard({{"B1004", 77}});
    STEP_COMPARE_IN(f.window.get(), f.text(6), QString("77"));  // and another
    QCOMPARE(f.text(1), QString("123,456"));
    QCOMPARE(f.text(2), QString("789"));
    QVERIFY(f.prompter.shown().empty());
    QCOMPARE(f.find<QLabel>("MODE")->text(), QString("ONLINE"));
}

// Switch screens again and again while the main display's passes run, including from
// inside the PROG PORT box of one of its steps; run under the sanitizers.
void tst_MainDisplay::switchingWindowsDuringPassesIsSafe() {
    MainDisplay f;
    f.setBoard({{"F152", 1}});  // the DF1 window has no driver warning to show
    f.goOnline();
    testing::switchWindowsDuringPasses(f, shell::ChildWindow::MainDisplay);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// Offline the display rests between passes; a new or changed record must not wait for that.
void tst_MainDisplay::offlineDisplayShowsAChangedRecordWithoutWaitingForItsRest() {
    testing::MainWindowFixture f;
    widgets::ServiceLoop& loop =
        qobject_cast<screens::LiveWindow*>(f.window->childWindow())->loop();
    loop.setRestInterval(60 * 60 * 1000);
    QSignalSpy stepped(&loop, &widgets::ServiceLoop::stepFinished);
    QSignalSpy changed(&f.window->state(), &shell::ProgramState::workingSetupChanged);
    f.window->show();
    while (stepped.size() < 2) QVERIFY(stepped.wait());  // activation, first offline pass
    const auto rejects = [&] { return f.find<QLabel>("lblDisplay(2)")->text(); };
    core::SetupRecord record = core::defaultSetupRecord();
    record.ParamValue[13] = 89;
    const auto file = f.folder.path() / "rejects.sdt";
    testing::writeFile(file, core::SetupFile::encode(record));

    f.dialogs.choose(file);
    f.find<QAction>("mnuFileOpen")->trigger();
    QCOMPARE(changed.size(), 1);
    QVERIFY(stepped.wait());
    QCOMPARE(rejects(), QString("89"));

    // As an upload stores what it read.
    core::SetupRecord uploaded = f.window->state().CurrentSetup();
    uploaded.ParamValue[13] = 4321;
    f.window->state().document().takeUpload(uploaded);
    QVERIFY(stepped.wait());
    QCOMPARE(rejects(), QString("4,321"));

    f.prompter.answer(link::Answer::No);  // "Save Changes to File?"
    f.find<QAction>("mnuFileNew")->trigger();
    QCOMPARE(changed.size(), 3);
    QVERIFY(stepped.wait());
    QCOMPARE(rejects(), widgets::groupedNumber(core::defaultSetupRecord().ParamValue[13]));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_MainDisplay)
#include "tst_maindisplay.moc"
