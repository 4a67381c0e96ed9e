// The DF1 link window: the K6816 status decoded live through the PROG PORT, the driver
// warning, the three DF1 settings online and offline, and failed reads.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "../support/WireDecoding.h"
#include "widgets/ControlNames.h"
#include "widgets/EntryBox.h"
#include "widgets/UpDownArrows.h"

using namespace varnox;
using widgets::indexed;

namespace {

// Compared whole against prompter.messages(), so the text, title, icon and buttons must all match.
// The tests expect it only when a read of F152 succeeds and gives 0.
const link::Message driverWarning{
    "The DF1 Serial Communications Driver is Not Enabled in the R6800.", "WARNING!!",
    link::Icon::Warning, link::Buttons::Ok};
// Raised when a typed node lies outside 0 to 255 before any rounding. The data rows 300, 255.4 and
// -0.4 each raise it exactly once.
const link::Message rangeBox{"Only a Number Between 0 and 255 can be Entered", "K6816DF1 Set-up",
                             link::Icon::Information, link::Buttons::Ok};

// The main window showing the DF1 window, OFFLINE, cable on the PROG PORT, the R6800's DF1
// driver enabled.
struct Df1 : testing::MainWindowFixture {
    // Holds a position in port.sentBytes() taken by mark(). reads() and writes() decode only the
    // bytes sent after it, so each check sees just the accesses of the step under test.
    testing::AccessesSinceMark m_accesses;

    // F152 is set to 1 before the window opens, so the DF1 window starts without the driver
    // warning. The main window is made active because later checks compare
    // QApplication::focusWidget() and send key clicks to the window's controls.
    Df1() {
        setBoard("F152=1");
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY2(QTest::qWaitForWindowActive(window.get()), "main window not shown");
        // Shown last, so the child window and its named controls exist before any helper looks
        // them up.
        window->ShowChild(shell::ChildWindow::DF1);
    }
    // Box 7 is the link layer status and box 8 the last status box. Offline, every box shows "-".
    QLabel* box(int i) const { return control<QLabel>(indexed("lblDisplay", i)); }
    // What the nine status boxes show.
    QStringList texts() const {
        // Built in box order 0 to 8, the same order as the "shown" column of
        // onlinePassDecodesEveryBox.
        QStringList all;
        for (int i = 0; i < 9; ++i) all << box(i)->text();
        return all;
    }
    // Entry 0 is the destination node: it is parameter 76 and is written to B4050. Entry 1 is the
    // file number: it is parameter 77 and is written to B4011.
    widgets::EntryBox* entry(int n) const {
        return control<widgets::EntryBox>(indexed("txtSetup", n));
    }
    // The up and down buttons are found as children named `which` ("up" or "down") inside the
    // updSetup control. findChild gives nullptr if no child has that name.
    QToolButton* arrow(int n, const char* which) const {
        return control(indexed("updSetup", n))->findChild<QToolButton*>(which);
    }
    // Holds PLC5 at index 0 and SLC500 at index 1. The index is parameter 75 and follows bit 0 of
    // B4001.
    QComboBox* list() const { return control<QComboBox>("cboSetup"); }
    // Reads "ONLINE" or "OFFLINE", or testing::offlineBoardSilent after the board stops answering.
    QString mode() const { return find<QLabel>("MODE")->text(); }
    // The menu actions are triggered directly, so no menu has to be opened to change mode.
    void goOnline() { find<QAction>("mnuViewOnline")->trigger(); }
    void goOffline() { find<QAction>("mnuViewOffline")->trigger(); }
    void toggleOfflineEditing() { find<QAction>("mnuEditOfflineEditing")->trigger(); }

    // "B4023=2 W4016=1234" into the board.
    void setBoard(const QString& cells) {
        // SkipEmptyParts drops the empty pieces left by leading, trailing or doubled spaces.
        // Adjacent literals such as "B4018=16 " "W4304=…" join with a single space.
        for (const QString& assignment : cells.split(' ', Qt::SkipEmptyParts)) {
            // Each piece must have the form address=value, so that parts holds two entries. Bit
            // addresses such as B4302.6 or B4001.0 pass through whole.
            const QStringList parts = assignment.split('=');
            // A refused cell fails the test. QVERIFY returns only from this helper, so the later
            // assignments in the string are skipped while the caller runs on.
            QVERIFY(board.memory().setCell(parts[0].toStdString(), parts[1].toLongLong()));
        }
    }
    // Dereferences the lookup without a check. The tests call it only for cells they have set,
    // such as B4303 and B4001.
    std::int64_t cell(const char* address) const { return *board.memory().cell(address); }
    // The current set-up record. The tests use 75 for the PLC type index, 76 for the node and 77
    // for the file number.
    int param(int number) const { return window->state().CurrentSetup().ParamValue[number]; }
    // Changes the record through the document, not the board. The window shows the new value on a
    // later step, which is why callers wait with STEP_COMPARE_IN.
    void setParam(int number, int value) { window->state().document().setParameter(number, value); }

    // The board accesses since mark(): the byte addresses read, and (address, data) written.
    void mark() { m_accesses.mark(port.sentBytes()); }
    std::vector<int> reads() const { return m_accesses.reads(port.sentBytes()); }
    std::vector<std::pair<int, int>> writes() const { return m_accesses.writes(port.sentBytes()); }
    // `count` whole passes read since mark(): the pass's last cell, B4011, read that often.
    // The passes' values are shown when they end.
    bool waitForPasses(int count) {
        // The lambda captures by reference and decodes reads() afresh on each check. For example,
        // with count 2, the wait ends once 4011 has been read twice since the mark.
        const bool read = testing::waitForSteps(window.get(), [&] {
            const auto read = reads();
            return std::count(read.begin(), read.end(), 4011) >= count;
        });
        testing::showWaitingValues();
        return read;
    }
    // ONLINE with a first pass read.
    bool goOnlineAndRead() {
        // Marks before going online, so the reads of the very first pass are counted, including
        // any of 4018 and 4019.
        mark();
        goOnline();
        return waitForPasses(1);
    }

    // Select-all on the click, the text typed over it, and Enter.
    void type(widgets::EntryBox* box, const QString& text, bool enter = true) {
        // With enter false the edit stays open and uncommitted; escapeRestoresThenGivesTheEditUp
        // and the window-switching test rely on that.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, text);
        if (enter) QTest::keyClick(box, Qt::Key_Return);
    }
    void chooseWithKey(Qt::Key key) {
        // Focus comes first because a focused list is left alone by the refresh. Each arrow key
        // then moves the choice by one item, and Key_Down on the last item makes no choice.
        list()->setFocus();
        QTest::keyClick(list(), key);
    }

    // Matches every name ending in "(n)" plus cboSetup. Online that gives 3 frames, 12 labels, 9
    // boxes, the list, 2 entries and 2 arrow controls, which is 29. cmdDefault and the arrows'
    // inner buttons do not match.
    QStringList enabledControls() const {
        QStringList names;
        for (const auto* w : window->childWindow()->findChildren<QWidget*>(
                 QRegularExpression("\\(\\d+\\)$|^cboSetup$"))) {
            if (w->isEnabled()) names << w->objectName();
        }
        // Sorted, so the result compares equal to setupFrameControls() whatever order findChildren
        // returns.
        names.sort();
        return names;
    }
};

// The third frame with its three labels (9, 10, 11), the list, both entries and both arrow
// controls. These are the only controls offline editing enables.
QStringList setupFrameControls() {
    QStringList names{"cboSetup",           "fraSetup(2)",       "lblDescription(10)",
                      "lblDescription(11)", "lblDescription(9)", "txtSetup(0)",
                      "txtSetup(1)",        "updSetup(0)",       "updSetup(1)"};
    // Lexical order puts "lblDescription(9)" after "(11)"; sorting keeps the list matching
    // enabledControls().
    names.sort();
    return names;
}

// Nine "-", one per status box, the text each box shows offline.
QStringList dashes() {
    return QStringList(9, "-");
}

}  // namespace

// Every slot builds its own Df1 fixture, so no board, record or prompter answer carries from one
// test to the next.
class tst_Df1 : public QObject {
    Q_OBJECT

private slots:
    void controlsCarryTheirTexts();
    void onlinePassDecodesEveryBox_data();
    void onlinePassDecodesEveryBox();
    void commandValuesWithoutATextKeepTheLastOne();
    void offlineGreysTheScreenAndOfflineEditingOpensTheSetupFrame();
    void offlineEditsChangeOnlyTheRecord();
    void driverWarningOncePerEnabling();
    void listRefreshWritesNothingAndAUserChoiceWrites();
    void plcTypeOutsideTheListSelectsNothing();
    void entryCommitsTheRoundedValue_data();
    void entryCommitsTheRoundedValue();
    void nodeOutOfRangeGivesTheRangeBoxAndKeepsTheOldNode_data();
    void nodeOutOfRangeGivesTheRangeBoxAndKeepsTheOldNode();
    void escapeRestoresThenGivesTheEditUp();
    void failedReadsLeaveTheLastValueShown();
    void linkFailureSwitchesTheProgramOffline();
    void switchingWindowsDuringPassesIsSafe();
};

void tst_Df1::controlsCarryTheirTexts() {
    Df1 f;
    QWidget* screen = f.window->childWindow();
    QCOMPARE(screen->objectName(), QString("frm6816DF1"));
    QCOMPARE(screen->windowTitle(), QString("K6816DF1"));
    const QStringList frames{"K6816-DF1 Communication Status", "A/B Link Layer Status",
                             "DF1 Communication Set-up"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f.control<QGroupBox>(indexed("fraSetup", i))->title(), frames[i]);
    }
    const QStringList labels{"K6816 Configuration Status:",
                             "Transmit Data Status",
                             "Transmit Data Status (prev.):",
                             "Current Transaction:",
                             "Active Command:",
                             "Number of BYTES Received:",
                             "Received Command BIT Status",
                             "Status:",
                             "Current Transaction Received:",
                             "&PLC Type:",
                             "&Destination Node:",
                             "Desination File &Number:"};
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(f.control<QLabel>(indexed("lblDescription", i))->text(), labels[i]);
    }
    // The label mnemonics &P and &N move focus to the PLC type list and the file number entry.
    QCOMPARE(f.control<QLabel>("lblDescription(9)")->buddy(), static_cast<QWidget*>(f.list()));
    QCOMPARE(f.control<QLabel>("lblDescription(11)")->buddy(), static_cast<QWidget*>(f.entry(1)));
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(f.box(i)->alignment(), Qt::AlignCenter);
        QVERIFY(f.box(i)->frameShape() != QFrame::NoFrame);
        QCOMPARE(f.box(i)->palette().color(QPalette::Active, QPalette::WindowText),
                 QColor(Qt::blue));
        QCOMPARE(f.box(i)->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QColor("gray"));
    }
    // The link layer status is two lines high.
    QVERIFY(f.box(7)->wordWrap());
    // At least two line heights, so a long status such as "(F0-1B) Another Node is the Program
    // Owner" can wrap.
    QVERIFY(f.box(7)->minimumHeight() >= 2 * f.box(7)->fontMetrics().lineSpacing());
    QCOMPARE(f.list()->count(), 2);
    QCOMPARE(f.list()->itemText(0), QString("PLC5"));
    QCOMPARE(f.list()->itemText(1), QString("SLC500"));
    // Not editable, so only the two items can be chosen. An out-of-range stored type leaves index
    // -1, as in plcTypeOutsideTheListSelectsNothing.
    QVERIFY(!f.list()->isEditable());
    QCOMPARE(f.control<QPushButton>("cmdDefault")->text(), QString("-"));
}

void tst_Df1::onlinePassDecodesEveryBox_data() {
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("plcType");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("file");

    // STS and EXT STS are set but not read: the link layer reports no error.
    QTest::newRow("working link, PLC-5")
        << "B4023=2 B4021=2 B4022=1 W4016=1234 B4014=0 B4026=26 B4302.6=1 B4303=0 B4018=16 "
           "W4304=65535 B4001.0=0 B4050=7 B4011=200"
        << QStringList{"(2) Success", "(2) Done", "(1) Busy", "1234",
                       "Read",        "26",       "Reply",    "(00) Success - No Error",
                       "65535"}
        << "PLC5"
        << "7"
        << "200";
    // B4303=1 makes the pass read STS: B4018=16 is 0x10, shown as "(10) Illegal Command or
    // Format". B4001.0=1 gives SLC500, B4014=1 gives Write, and an unset B4302.6 gives "Command".
    QTest::newRow("unknown configuration status, STS 16")
        << "B4023=7 B4021=6 B4022=9 B4014=1 B4026=255 B4303=1 B4018=16 W4304=3 B4001.0=1 "
           "B4050=255 B4011=0"
        << QStringList{"(7) Unknown Status",
                       "(6) Message Packet Error",
                       "(9) Unknown Status",
                       "0",
                       "Write",
                       "255",
                       "Command",
                       "(10) Illegal Command or Format",
                       "3"}
        << "SLC500"
        << "255"
        << "0";
    // B4018=240 is STS F0, so EXT STS B4019=27, which is 0x1B, is appended as "F0-1B".
    QTest::newRow("STS F0 with EXT STS 1B")
        << "B4023=34 B4021=3 B4022=4 B4303=5 B4018=240 B4019=27"
        << QStringList{"(34) Invalid Slot ADD",
                       "(3) DLE NAK Received",
                       "(4) DLE ENQ Timeout",
                       "0",
                       "Read",
                       "0",
                       "Command",
                       "(F0-1B) Another Node is the Program Owner",
                       "0"}
        << "PLC5"
        << "0"
        << "0";
    // B4018=44 is 0x2C, which has no text. STS is not F0, so B4019 is left out of the text even
    // though it is set.
    QTest::newRow("STS 2C not in the table") << "B4023=32 B4021=5 B4022=0 B4303=1 B4018=44 B4019=27"
                                             << QStringList{"(32) Hardware ACK Error",
                                                            "(5) No Response Timeout",
                                                            "(0) Unknown Status",
                                                            "0",
                                                            "Read",
                                                            "0",
                                                            "Command",
                                                            "(2C) - Not Used",
                                                            "0"}
                                             << "PLC5"
                                             << "0"
                                             << "0";
    // B4303=255 counts as a link error like any nonzero value. B4019=40 is 0x28, which has no
    // text. B4021 and B4022 are unset, so both read 0.
    QTest::newRow("EXT STS 28 not in the table") << "B4023=1 B4303=255 B4018=240 B4019=40"
                                                 << QStringList{"(1) Busy",
                                                                "(0) Unknown Status",
                                                                "(0) Unknown Status",
                                                                "0",
                                                                "Read",
                                                                "0",
                                                                "Command",
                                                                "(F0-28) - Not Used",
                                                                "0"}
                                                 << "PLC5"
                                                 << "0"
                                                 << "0";
}

void tst_Df1::onlinePassDecodesEveryBox() {
    QFETCH(QString, cells);
    QFETCH(QStringList, shown);
    QFETCH(QString, plcType);
    QFETCH(QString, node);
    QFETCH(QString, file);
    Df1 f;
    f.setBoard(cells);
    QVERIFY(f.goOnlineAndRead());
    QCOMPARE(f.texts(), shown);
    QCOMPARE(f.list()->currentText(), plcType);
    QCOMPARE(f.entry(0)->text(), node);
    QCOMPARE(f.entry(1)->text(), file);
    const auto read = f.reads();
    // Both STS (4018) and EXT STS (4019) are read whenever B4303 is nonzero, even in the "STS 2C"
    // row where EXT STS is not shown. With B4303 at 0, neither is read.
    const bool linkError = f.cell("B4303") != 0;
    QCOMPARE(std::count(read.begin(), read.end(), 4018) > 0, linkError);
    QCOMPARE(std::count(read.begin(), read.end(), 4019) > 0, linkError);
    QVERIFY(f.enabledControls().contains("lblDisplay(8)"));
    // A pass only reads. Showing the PLC type, node and file number from the board must not write
    // them back.
    QVERIFY(f.writes().empty());
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// Only 0 and 1 have a text: the box keeps the text it last showed.
void tst_Df1::commandValuesWithoutATextKeepTheLastOne() {
    Df1 f;
    // The first pass shows "Write" for B4014=1, setting up the text that must survive the later
    // value 7.
    f.setBoard("B4014=1");
    QVERIFY(f.goOnlineAndRead());
    QCOMPARE(f.box(4)->text(), QString("Write"));
    f.setBoard("B4014=7 W4016=55");
    // Box 4 cannot change while B4014 is 7, so W4016 reaching 55 in box 3 marks a pass that has
    // read the 7.
    STEP_COMPARE_IN(f.window.get(), f.box(3)->text(), QString("55"));
    f.mark();
    // Two more whole passes with B4014 at 7, and box 4 still shows the earlier "Write".
    QVERIFY(f.waitForPasses(2));
    QCOMPARE(f.box(4)->text(), QString("Write"));
    f.setBoard("B4014=0");
    STEP_COMPARE_IN(f.window.get(), f.box(4)->text(), QString("Read"));
}

void tst_Df1::offlineGreysTheScreenAndOfflineEditingOpensTheSetupFrame() {
    Df1 f;
    // The record says SLC500, node 12 and file 34. Without offline editing, all controls stay
    // disabled while these values show.
    f.setParam(75, 1);
    f.setParam(76, 12);
    f.setParam(77, 34);
    // Waits on the last value set, since the record reaches the window only on a later step.
    STEP_COMPARE_IN(f.window.get(), f.entry(1)->text(), QString("34"));
    QCOMPARE(f.entry(0)->text(), QString("12"));
    QCOMPARE(f.list()->currentText(), QString("SLC500"));
    QCOMPARE(f.texts(), dashes());
    QCOMPARE(f.enabledControls(), QStringList());

    f.toggleOfflineEditing();
    STEP_COMPARE_IN(f.window.get(), f.enabledControls(), setupFrameControls());
    QCOMPARE(f.texts(), dashes());

    // Online everything is enabled; back offline the flag still opens the set-up frame.
    QVERIFY(f.goOnlineAndRead());
    // 3 frames, 12 labels, 9 boxes, the list, 2 entries and 2 arrow controls.
    QCOMPARE(f.enabledControls().size(), 3 + 12 + 9 + 1 + 2 + 2);
    f.goOffline();
    STEP_COMPARE_IN(f.window.get(), f.texts(), dashes());
    STEP_COMPARE_IN(f.window.get(), f.enabledControls(), setupFrameControls());
    f.toggleOfflineEditing();
    STEP_COMPARE_IN(f.window.get(), f.enabledControls(), QStringList());
    // Going offline leaves the port closed, even after a pass has run.
    QVERIFY(!f.port.isOpen());
}

void tst_Df1::offlineEditsChangeOnlyTheRecord() {
    Df1 f;
    f.toggleOfflineEditing();
    STEP_VERIFY_IN(f.window.get(), f.entry(0)->isEnabled());
    STEP_COMPARE_IN(f.window.get(), f.entry(1)->text(), QString("10"));
    // 12.6 is stored rounded, as 13 in both the record and the entry.
    f.type(f.entry(0), "12.6");
    QCOMPARE(f.param(76), 13);
    QCOMPARE(f.entry(0)->text(), QString("13"));
    QTest::mouseClick(f.arrow(1, "up"), Qt::LeftButton);
    QCOMPARE(f.param(77), 11);  // the default 10, one up
    // From PLC5 the key moves to SLC500, which stores 1. Offline, none of the three edits sends a
    // byte or raises a box.
    f.chooseWithKey(Qt::Key_Down);
    QCOMPARE(f.param(75), 1);
    QVERIFY(f.port.sentBytes().empty());
    QVERIFY(f.prompter.shown().empty());
}

void tst_Df1::driverWarningOncePerEnabling() {
    Df1 f;
    // F152=0 means the driver is off, and node 9 shows that the screen still reads after the
    // warning.
    f.setBoard("F152=0 B4050=9");
    // A read of F152 that fails (a wrong echo of its address high byte 0) says nothing about
    // the driver.
    bool faulty = true;
    // While `faulty` holds, each 0 byte sent to the board has its echo come back wrong, and that
    // includes the high byte of F152's address.
    f.board.setLog([&](sim::Direction direction, std::uint8_t byte) {
        if (faulty && direction == sim::Direction::ToBoard && byte == 0) {
            f.board.faults().wrongEchoOn = f.board.bytesReceived();
        }
    });
    QVERIFY(f.goOnlineAndRead());
    // The F152 read failed, so no warning is raised even though the cell holds 0.
    QVERIFY(f.prompter.shown().empty());
    faulty = false;
    f.goOffline();
    STEP_COMPARE_IN(f.window.get(), f.texts(), dashes());

    // Queues the Ok that answers the warning once reads succeed.
    f.prompter.answer(link::Answer::Ok);
    QVERIFY(f.goOnlineAndRead());
    QVERIFY(f.waitForPasses(3));
    // Three passes with a single message: within one online period, the warning is not repeated on
    // every pass.
    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{driverWarning});
    // The screen works on.
    QCOMPARE(f.entry(0)->text(), QString("9"));
    QVERIFY(f.entry(0)->isEnabled());

    // A new enabling warns again.
    f.goOffline();
    STEP_COMPARE_IN(f.window.get(), f.texts(), dashes());
    // The earlier Ok was used up, so a new answer is queued for the second warning.
    f.prompter.answer(link::Answer::Ok);
    QVERIFY(f.goOnlineAndRead());
    QVERIFY(f.waitForPasses(2));
    QCOMPARE(f.prompter.messages(), (std::vector<link::Message>{driverWarning, driverWarning}));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Df1::listRefreshWritesNothingAndAUserChoiceWrites() {
    Df1 f;
    // 129 is 0x81. Bit 0 selects SLC500, and bit 7 is kept by the later writes.
    f.setBoard("B4001=129");  // 0x81: SLC-500, and another bit of the byte set
    QVERIFY(f.goOnlineAndRead());
    QCOMPARE(f.list()->currentText(), QString("SLC500"));
    QVERIFY(f.writes().empty());
    QCOMPARE(f.param(75), 0);  // nor does the refresh store anything

    // The user's choice clears bit 0 and keeps the rest of the byte, so 0x81 becomes 0x80.
    f.chooseWithKey(Qt::Key_Up);
    QCOMPARE(f.list()->currentText(), QString("PLC5"));
    QCOMPARE(f.writes(), (std::vector<std::pair<int, int>>{{4001, 0x80}}));
    // While the list has the focus the refresh leaves it alone; Escape gives it up.
    f.setBoard("B4001.0=1");
    f.mark();
    QVERIFY(f.waitForPasses(2));
    QCOMPARE(f.list()->currentText(), QString("PLC5"));
    QTest::keyClick(f.list(), Qt::Key_Escape);
    // Escape gives focus to cmdDefault, and the following refresh then shows the board's SLC500
    // again.
    QCOMPARE(QApplication::focusWidget(), f.control("cmdDefault"));
    STEP_COMPARE_IN(f.window.get(), f.list()->currentText(), QString("SLC500"));
    // Neither the refresh nor Escape stores anything in the record.
    QCOMPARE(f.param(75), 0);

    f.mark();
    f.chooseWithKey(Qt::Key_Down);  // already the last: no choice made
    QVERIFY(f.writes().empty());
    // Up to PLC5 writes 0x80, and Down back to SLC500 writes 0x81, storing 1.
    f.chooseWithKey(Qt::Key_Up);
    f.chooseWithKey(Qt::Key_Down);
    QCOMPARE(f.param(75), 1);
    QCOMPARE(f.writes(), (std::vector<std::pair<int, int>>{{4001, 0x80}, {4001, 0x81}}));
    QCOMPARE(f.cell("B4001"), 0x81);
}

// A damaged set-up file can hold any PLC type.
void tst_Df1::plcTypeOutsideTheListSelectsNothing() {
    Df1 f;
    // Type 7 is outside the two items of the list.
    f.setParam(75, 7);
    f.setParam(76, 5);
    f.toggleOfflineEditing();
    STEP_VERIFY_IN(f.window.get(), f.list()->isEnabled());
    STEP_COMPARE_IN(f.window.get(), f.entry(0)->text(), QString("5"));
    // Nothing is selected, and the record keeps 7 until the user chooses.
    QCOMPARE(f.list()->currentIndex(), -1);
    QCOMPARE(f.list()->currentText(), QString());
    QCOMPARE(f.param(75), 7);
    // The user's choice mends it.
    f.chooseWithKey(Qt::Key_Down);
    QCOMPARE(f.param(75), 0);
}

void tst_Df1::entryCommitsTheRoundedValue_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("action");  // typed text, or "up" / "down" for an arrow
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");

    // Entry 0 is written to B4050 and entry 1 to B4011. 12.5 rounds half to even, giving 12. The
    // spaces around 255 are accepted.
    QTest::newRow("12.6 is 13 for the node") << 0 << "12.6" << 4050 << 13;
    QTest::newRow("12.5 rounds to the even 12") << 1 << "12.5" << 4011 << 12;
    QTest::newRow("255 for the file number") << 1 << " 255 " << 4011 << 255;
    // With the board at node 7 and file number 200, the up arrow commits 8 and the down arrow
    // commits 199.
    QTest::newRow("node arrow up") << 0 << "up" << 4050 << 8;
    QTest::newRow("file number arrow down") << 1 << "down" << 4011 << 199;
}

void tst_Df1::entryCommitsTheRoundedValue() {
    QFETCH(int, entry);
    QFETCH(QString, action);
    QFETCH(int, address);
    QFETCH(int, value);
    Df1 f;
    f.setBoard("B4050=7 B4011=200");
    QVERIFY(f.goOnlineAndRead());
    f.mark();
    if (action == "up" || action == "down") {
        // A click on an arrow commits at once and moves focus to cmdDefault.
        QTest::mouseClick(f.arrow(entry, action == "up" ? "up" : "down"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), f.control("cmdDefault"));
    } else {
        f.type(f.entry(entry), action);
    }
    // Exactly one write, of the rounded value, to that entry's cell.
    QCOMPARE(f.writes(), (std::vector<std::pair<int, int>>{{address, value}}));
    // Parameter 76 goes with entry 0 and 77 with entry 1.
    QCOMPARE(f.param(76 + entry), value);
    QCOMPARE(f.entry(entry)->text(), QString::number(value));
    // After two passes the entry still shows the value, because the board now holds what was
    // written.
    QVERIFY(f.waitForPasses(2));
    QCOMPARE(f.entry(entry)->text(), QString::number(value));
    QVERIFY(f.prompter.shown().empty());
}

// The range applies to the number as typed: 255.4 would be stored as 255, but is refused.
void tst_Df1::nodeOutOfRangeGivesTheRangeBoxAndKeepsTheOldNode_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("300") << "300";
    // -0.4 would round to 0, which is in range, but the typed number is below 0.
    QTest::newRow("255.4") << "255.4";
    QTest::newRow("-0.4") << "-0.4";
}

void tst_Df1::nodeOutOfRangeGivesTheRangeBoxAndKeepsTheOldNode() {
    QFETCH(QString, typed);
    Df1 f;
    f.setBoard("B4050=7");
    QVERIFY(f.goOnlineAndRead());
    const int before = f.param(76);
    // Queues the Ok that closes the range box.
    f.prompter.answer(link::Answer::Ok);
    f.mark();
    f.type(f.entry(0), typed);
    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{rangeBox});
    // The entry goes back to the node the board last gave, 7, and keeps the focus for a new try.
    QCOMPARE(f.entry(0)->text(), QString("7"));
    QCOMPARE(QApplication::focusWidget(), f.entry(0));
    QVERIFY(f.writes().empty());
    QCOMPARE(f.param(76), before);
}

void tst_Df1::escapeRestoresThenGivesTheEditUp() {
    Df1 f;
    f.setBoard("B4011=20");
    QVERIFY(f.goOnlineAndRead());
    widgets::EntryBox* file = f.entry(1);
    // 99 is typed without Enter, so the edit stays open and uncommitted.
    f.type(file, "99", false);
    f.setBoard("B4011=21");
    f.mark();
    QVERIFY(f.waitForPasses(2));
    // Passes do not overwrite a box under edit, even after the board changes to 21.
    QCOMPARE(file->text(), QString("99"));
    // A click inside the box under edit keeps the value to go back to.
    QTest::mouseClick(file, Qt::LeftButton);
    QCOMPARE(file->selectedText(), QString("99"));
    QTest::keyClick(file, Qt::Key_Escape);
    // The first Escape restores 20, the value when the edit began and not the board's newer 21,
    // and keeps the focus.
    QCOMPARE(file->text(), QString("20"));
    QCOMPARE(QApplication::focusWidget(), file);
    QTest::keyClick(file, Qt::Key_Escape);
    // The second Escape gives the edit up. Focus moves to cmdDefault and the next pass shows 21.
    QCOMPARE(QApplication::focusWidget(), f.control("cmdDefault"));
    STEP_COMPARE_IN(f.window.get(), file->text(), QString("21"));
    QVERIFY(f.writes().empty());
}

// Every echo of an address high byte of the window's cells (0x0F and 0x10) comes back wrong:
// the boxes keep what they showed, never the link's stand-in 0, while the passes go on.
void tst_Df1::failedReadsLeaveTheLastValueShown() {
    Df1 f;
    f.setBoard(
        "B4023=2 B4021=2 B4022=1 W4016=1234 B4014=1 B4026=26 B4302.6=1 B4303=1 B4018=16 "
        "W4304=99 B4001.0=1 B4050=7 B4011=200");
    QVERIFY(f.goOnlineAndRead());
    const QStringList shown = f.texts();
    bool faulty = true;
    f.board.setLog([&](sim::Direction direction, std::uint8_t byte) {
        if (faulty && direction == sim::Direction::ToBoard && (byte == 0x0F || byte == 0x10)) {
            f.board.faults().wrongEchoOn = f.board.bytesReceived();
        }
    });
    // Every cell is zeroed, so any read that got through would change a box.
    f.setBoard(
        "B4023=0 B4021=0 B4022=0 W4016=0 B4014=0 B4026=0 B4302.6=0 B4303=1 B4018=0 "
        "W4304=0 B4001.0=0 B4050=0 B4011=0");
    const auto before = f.port.sentBytes().size();
    // More than 300 further bytes sent lets several passes go by under the wrong echoes.
    STEP_VERIFY_IN(f.window.get(), f.port.sentBytes().size() > before + 300);  // several passes
    testing::showWaitingValues();  // a stand-in 0 read would show now
    QCOMPARE(f.texts(), shown);
    QCOMPARE(f.list()->currentText(), QString("SLC500"));
    QCOMPARE(f.entry(0)->text(), QString("7"));
    QCOMPARE(f.entry(1)->text(), QString("200"));
    // Failed reads raise no box and keep the program ONLINE.
    QVERIFY(f.prompter.shown().empty());
    QCOMPARE(f.mode(), QString("ONLINE"));
    faulty = false;
    // Once echoes are right again, the zeros show. With B4303=1 and B4018=0, STS 0 has no text,
    // hence "(0) - Not Used".
    STEP_COMPARE_IN(f.window.get(), f.entry(1)->text(), QString("0"));
    STEP_COMPARE_IN(f.window.get(), f.box(7)->text(), QString("(0) - Not Used"));
}

void tst_Df1::linkFailureSwitchesTheProgramOffline() {
    Df1 f;
    // Sets a link error, so the first pass reads STS as well.
    f.setBoard("B4303=1 B4018=2");
    QVERIFY(f.goOnlineAndRead());
    // From now on the board answers nothing. The queued Cancel answers the one box that follows.
    f.board.faults().silent = true;
    f.prompter.answer(link::Answer::Cancel);
    STEP_COMPARE_IN(f.window.get(), f.mode(), testing::offlineBoardSilent);
    STEP_COMPARE_IN(f.window.get(), f.texts(), dashes());
    QCOMPARE(f.enabledControls(), QStringList());
    // Exactly one box is shown before the program goes offline.
    QCOMPARE(f.prompter.shown().size(), std::size_t{1});
}

// Switch screens again and again while the passes run, with edits left open, and from inside
// the boxes of the window's steps; run under the sanitizers.
void tst_Df1::switchingWindowsDuringPassesIsSafe() {
    Df1 f;
    f.goOnline();
    // Even rounds show the DF1 window and odd rounds the main display. Each round waits for more
    // than 4 bytes, so switches happen while passes run.
    for (int round = 0; round < 30; ++round) {
        const bool df1 = round % 2 == 0;
        f.window->ShowChild(df1 ? shell::ChildWindow::DF1 : shell::ChildWindow::MainDisplay);
        if (df1) {
            STEP_VERIFY_IN(f.window.get(), f.entry(0)->isEnabled());
            // Out of range: a check on the way out would raise the range box.
            f.type(f.entry(round % 4 == 0 ? 0 : 1), "999", false);
        }
        const auto before = f.port.sentBytes().size();
        STEP_VERIFY_IN(f.window.get(), f.port.sentBytes().size() > before + 4);
    }
    // The driver warning, then the PROG PORT box, is open in a step of the window when the
    // user switches (to the PMT window, whose CAL PORT the cable is then on).
    f.setBoard("F152=0");
    // Odd rounds put the cable on the PROG PORT so the driver warning appears, and the answer
    // switches to the main display with Ok. Even rounds put the cable on the CAL PORT so the PROG
    // PORT box appears, and the answer switches to PMT with Retry.
    int boxes = 0;
    for (int i = 1; i <= 6; ++i) {
        const bool warning = i % 2 == 1;
        f.board.setCable(warning ? sim::Cable::Prog : sim::Cable::Cal);
        f.prompter.respond([&](const link::Message&) {
            ++boxes;
            f.window->ShowChild(warning ? shell::ChildWindow::MainDisplay
                                        : shell::ChildWindow::PMT);
            return warning ? link::Answer::Ok : link::Answer::Retry;
        });
        f.window->ShowChild(shell::ChildWindow::DF1);
        STEP_COMPARE_IN(f.window.get(), boxes, i);
        // After each switch made from inside a box, only one MDI sub-window remains.
        STEP_COMPARE_IN(f.window.get(), f.window->findChildren<QMdiSubWindow*>().size(), 1);
        QCOMPARE(f.window->childWindow()->windowTitle(), QString(warning ? "Main Display" : "PMT"));
    }
    // Back on the window with the cable right, it reads again.
    f.board.setCable(sim::Cable::Prog);
    f.setBoard("F152=1 B4050=42");
    f.window->ShowChild(shell::ChildWindow::DF1);
    STEP_COMPARE_IN(f.window.get(), f.entry(0)->text(), QString("42"));
    // The 999s were never committed, so the node in the record is unchanged.
    QCOMPARE(f.param(76), 1);  // the edits left open were dropped
    QCOMPARE(f.mode(), QString("ONLINE"));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// The test class is declared in this .cpp file, so its moc output is included here. QTEST_MAIN
// supplies the application and runs every slot.
QTEST_MAIN(tst_Df1)
#include "tst_df1.moc"
