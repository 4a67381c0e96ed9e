// The I/O status window: the controller's inputs, outputs and timing channels, live through
// the PROG PORT, greyed with "-" offline.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "../support/WindowSwitching.h"

using namespace varnox;

namespace {

const QColor blue(0x00, 0x00, 0xFF);
const QColor darkRed(0xC0, 0x00, 0x00);

const QStringList pointFrames{"lblTmgChannelState", "lblSlot00State", "lblSlot02State"};

struct IOStatus : testing::MainWindowFixture {
    IOStatus() {
        window->show();
        QVERIFY2(QTest::qWaitForWindowExposed(window.get()), "main window not shown");
        window->ShowChild(shell::ChildWindow::IOStates);
    }
    QLabel* label(const QString& name, int i) {
        return find<QLabel>(QString("%1(%2)").arg(name).arg(i));
    }
    QString text(const QString& name, int i) { return label(name, i)->text(); }
    // The texts of a frame's sixteen state labels, "ON" or "off" (or "-") each.
    QStringList points(const QString& name) {
        QStringList texts;
        for (int j = 0; j < 16; ++j) texts << text(name, j);
        return texts;
    }
    // Every value label: the eleven R6800 values and the 48 points.
    QList<QLabel*> values() {
        QList<QLabel*> labels;
        for (int n = 0; n < 11; ++n) labels << label("lblr6810State", n);
        for (const QString& name : pointFrames) {
            for (int j = 0; j < 16; ++j) labels << label(name, j);
        }
        return labels;
    }
    bool allValuesShow(const QString& text, bool enabled) {
        for (QLabel* value : values()) {
            if (value->text() != text || value->isEnabled() != enabled) return false;
        }
        return true;
    }
    QString mode() { return find<QLabel>("MODE")->text(); }
    void goOnline() { find<QAction>("mnuViewOnline")->trigger(); }
    void goOffline() { find<QAction>("mnuViewOffline")->trigger(); }
    void setBoard(const std::map<std::string, std::int64_t>& cells) {
        for (const auto& [address, value] : cells) QVERIFY(board.memory().setCell(address, value));
    }
};

QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::Active, QPalette::WindowText);
}

// "ON" for the set bits of `mask`, "off" for the others.
QStringList expectedPoints(int mask) {
    QStringList texts;
    for (int j = 0; j < 16; ++j) texts << ((mask >> j) & 1 ? "ON" : "off");
    return texts;
}

link::Message progPortBox() {
    return {"Connect Cable to PROG PORT of R6830", "VARNOX", link::Icon::Warning,
            link::Buttons::RetryCancel};
}

}  // namespace

class tst_IOStatus : public QObject {
    Q_OBJECT

private slots:
    void pointsShowTheBitsOfTheirCell_data();
    void pointsShowTheBitsOfTheirCell();
    void r6800ShowsLampInputsAndValuesAsRead();
    void labelsNameTheBitAndTerminal();
    void offlineShowsDashesGreyedWithoutTouchingTheBoard();
    void wrongCableAsksUntilTheCableIsRightOrCancelGoesOffline();
    void nothingLooksLiveBeforeTheCableCheck();
    void linkFailureSwitchesTheProgramOffline();
    void failedReadsLeaveTheLastStateShown();
    void switchingWindowsDuringPassesIsSafe();
};

void tst_IOStatus::pointsShowTheBitsOfTheirCell_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("onBits");
    // W100 holds B100 (bits 0 to 7) and B101 (bits 8 to 15).
    QTest::newRow("W100 257") << "W100" << 257 << "lblSlot00State" << 0x0101;
    QTest::newRow("W100 byte edges") << "W100" << 0x8180 << "lblSlot00State" << 0x8180;
    QTest::newRow("W120 all") << "W120" << 0xFFFF << "lblSlot02State" << 0xFFFF;
    QTest::newRow("W120 none") << "W120" << 0 << "lblSlot02State" << 0;
    QTest::newRow("W120 high byte") << "B121" << 0x21 << "lblSlot02State" << 0x2100;
    // B170 is a byte: CH10 to CH17 are always off, even with the next byte set.
    QTest::newRow("B170 all") << "B170" << 255 << "lblTmgChannelState" << 0x00FF;
    QTest::newRow("B170 next byte set") << "B171" << 255 << "lblTmgChannelState" << 0;
    QTest::newRow("B170 some") << "B170" << 0x81 << "lblTmgChannelState" << 0x0081;
}

void tst_IOStatus::pointsShowTheBitsOfTheirCell() {
    QFETCH(QString, address);
    QFETCH(int, value);
    QFETCH(QString, frame);
    QFETCH(int, onBits);
    IOStatus f;
    f.setBoard({{address.toStdString(), value}});
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.points(frame), expectedPoints(onBits));
    for (int j = 0; j < 16; ++j) {
        QCOMPARE(textColour(f.label(frame, j)), (onBits >> j) & 1 ? blue : darkRed);
        QVERIFY(f.label(frame, j)->isEnabled());
    }
    // The points follow the board.
    f.setBoard({{address.toStdString(), 0}});
    STEP_COMPARE_IN(f.window.get(), f.points(frame), expectedPoints(0));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_IOStatus::r6800ShowsLampInputsAndValuesAsRead() {
    IOStatus f;
    f.setBoard({{"F80", 1},
                {"F81", 0},
                {"W162", 1234},
                {"W164", 65535},
                {"B166", 255},
                {"B167", 7},
                {"W180", 359},
                {"W182", 620},
                {"W184", 96},
                {"W186", 360},
                {"W188", 12}});
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.text("lblr6810State", 10), QString("12"));
    const QStringList expected{"ON",  "off", "1234", "65535", "255", "7",
                               "359", "620", "96",   "360",   "12"};
    for (int n = 0; n < 11; ++n) QCOMPARE(f.text("lblr6810State", n), expected[n]);
    QCOMPARE(textColour(f.label("lblr6810State", 0)), blue);
    QCOMPARE(textColour(f.label("lblr6810State", 1)), darkRed);
    f.setBoard({{"F80", 0}, {"F81", 1}, {"W164", 0}});
    STEP_COMPARE_IN(f.window.get(), f.text("lblr6810State", 1), QString("ON"));
    STEP_COMPARE_IN(f.window.get(), f.text("lblr6810State", 3), QString("0"));
    QCOMPARE(f.text("lblr6810State", 0), QString("off"));
    QCOMPARE(textColour(f.label("lblr6810State", 0)), darkRed);
}

void tst_IOStatus::labelsNameTheBitAndTerminal() {
    IOStatus f;
    struct Case {
        const char* name;
        int index;
        const char* text;
        const char* tooltip;
    };
    const Case cases[] = {
        {"lblSlot00", 0, "(B100.0)    0:", "Main Drive On"},
        {"lblSlot00", 7, "(B100.7)    7:", "Control Power"},
        {"lblSlot00", 8, "(B101.0)  10:", "Odd Reject Solenoid"},
        {"lblSlot02", 15, "(B121.7)  17:", "Spare"},
        {"lblSlot02", 12, "(B121.4)  14:", "Excessive Rejects Alarm"},
        {"lblTmgChannel", 1, "CH01:", "Marker Timing"},
        {"lblTmgChannel", 8, "CH10:", ""},  // "Spare" sits on the state label
        {"lblr6810", 1, "IN1:", "Lamp2 Current Sensor"},
    };
    for (const Case& c : cases) {
        QCOMPARE(f.text(c.name, c.index), QString(c.text));
        QCOMPARE(f.label(c.name, c.index)->toolTip(), QString(c.tooltip));
    }
    QCOMPARE(f.label("lblTmgChannelState", 8)->toolTip(), QString("Spare"));
    QCOMPARE(f.label("lblr6810State", 4)->toolTip(), QString("B166"));
}

void tst_IOStatus::offlineShowsDashesGreyedWithoutTouchingTheBoard() {
    IOStatus f;
    f.setBoard({{"W100", 0x7FFF}, {"F80", 1}});
    STEP_VERIFY_IN(f.window.get(), f.allValuesShow("-", false));
    for (int i = 0; i < 4; ++i)
        QVERIFY(!f.find<QGroupBox>(QString("fraBMIO(%1)").arg(i))->isEnabled());
    QVERIFY(!f.label("lblSlot00", 0)->isEnabled());
    QVERIFY(f.port.wire().empty());

    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.text("lblSlot00State", 15), QString("off"));
    QVERIFY(f.find<QGroupBox>("fraBMIO(2)")->isEnabled());
    f.goOffline();
    STEP_VERIFY_IN(f.window.get(), f.allValuesShow("-", false));
    // The points are blue again, whatever they last showed.
    for (const QString& name : pointFrames) {
        for (int j = 0; j < 16; ++j) QCOMPARE(textColour(f.label(name, j)), blue);
    }
    f.port.clearWire();
    STEP_VERIFY_IN(f.window.get(), f.allValuesShow("-", false));  // a cycle went by
    QVERIFY(f.port.wire().empty());
}

void tst_IOStatus::wrongCableAsksUntilTheCableIsRightOrCancelGoesOffline() {
    {
        IOStatus f;
        f.setBoard({{"W120", 5}});
        f.board.setCable(sim::Cable::Cal);
        f.prompter.answer(link::Answer::Retry);
        f.prompter.respond([&](const link::Message&) {
            f.board.setCable(sim::Cable::Prog);
            return link::Answer::Retry;
        });
        f.goOnline();
        STEP_COMPARE_IN(f.window.get(), f.points("lblSlot02State"), expectedPoints(5));
        QCOMPARE(f.prompter.messages(), (std::vector<link::Message>{progPortBox(), progPortBox()}));
        QCOMPARE(f.mode(), QString("ONLINE"));
    }
    {
        IOStatus f;
        f.board.setCable(sim::Cable::Cal);
        f.prompter.answer(link::Answer::Retry);
        f.prompter.answer(link::Answer::Cancel);
        f.goOnline();
        STEP_COMPARE_IN(f.window.get(), f.mode(), QString("OFFLINE"));
        QCOMPARE(f.prompter.messages(), (std::vector<link::Message>{progPortBox(), progPortBox()}));
        QVERIFY(!f.port.isOpen());
        STEP_VERIFY_IN(f.window.get(), f.allValuesShow("-", false));
    }
}

// Opened while ONLINE, the window shows no value as live before its PROG PORT check has
// passed: not while it is shown, not under the check's box.
void tst_IOStatus::nothingLooksLiveBeforeTheCableCheck() {
    IOStatus f;
    f.window->ShowChild(shell::ChildWindow::MainDisplay);
    f.goOnline();
    f.board.setCable(sim::Cable::Cal);
    bool greyedUnderTheBox = false;
    f.prompter.respond([&](const link::Message&) {
        greyedUnderTheBox = f.allValuesShow("-", false);
        return link::Answer::Cancel;
    });

    f.window->ShowChild(shell::ChildWindow::IOStates);
    QVERIFY(f.allValuesShow("-", false));
    STEP_COMPARE_IN(f.window.get(), f.mode(), QString("OFFLINE"));
    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{progPortBox()});
    QVERIFY(greyedUnderTheBox);
}

void tst_IOStatus::linkFailureSwitchesTheProgramOffline() {
    IOStatus f;
    f.setBoard({{"W100", 1}});
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.text("lblSlot00State", 0), QString("ON"));
    f.board.faults().silent = true;
    f.prompter.answer(link::Answer::Cancel);
    STEP_COMPARE_IN(f.window.get(), f.mode(), testing::offlineBoardSilent);
    STEP_VERIFY_IN(f.window.get(), f.allValuesShow("-", false));
    QCOMPARE(f.prompter.shown().size(), std::size_t{1});
}

// A read that fails on a wrong echo leaves its labels as they were: the link's stand-in 0
// would show every point "off".
void tst_IOStatus::failedReadsLeaveTheLastStateShown() {
    IOStatus f;
    f.setBoard({{"W100", 257}, {"W180", 359}});
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.points("lblSlot00State"), expectedPoints(257));
    STEP_COMPARE_IN(f.window.get(), f.text("lblr6810State", 6), QString("359"));
    // From now on the echo of the address high byte of W100 (read after B170) and of W180
    // (read after B167) comes back wrong. The main window's alarm poll would read between two
    // turns, and so between those reads: it rests for this test.
    f.find<QTimer>("tmrBackgroungUpdate")->stop();
    f.board.setLog([&f](sim::Direction direction, std::uint8_t byte) {
        if (direction == sim::Direction::ToBoard && (byte == 170 || byte == 167)) {
            f.board.faults().wrongEchoOn = f.board.bytesReceived() + 1;
        }
    });
    f.setBoard({{"W120", 3}});
    STEP_COMPARE_IN(f.window.get(), f.points("lblSlot02State"), expectedPoints(3));  // a pass
    f.setBoard({{"W100", 0}, {"W180", 0}, {"W120", 4}});
    STEP_COMPARE_IN(f.window.get(), f.points("lblSlot02State"), expectedPoints(4));  // another
    QCOMPARE(f.points("lblSlot00State"), expectedPoints(257));
    QCOMPARE(f.text("lblr6810State", 6), QString("359"));
    QVERIFY(f.prompter.shown().empty());
    QCOMPARE(f.mode(), QString("ONLINE"));
}

// Switch screens again and again while the window's passes run, including from inside the
// PROG PORT box of one of its steps; run under the sanitizers.
void tst_IOStatus::switchingWindowsDuringPassesIsSafe() {
    IOStatus f;
    f.setBoard({{"F152", 1}});  // the DF1 window has no driver warning to show
    f.goOnline();
    testing::switchWindowsDuringPasses(f, shell::ChildWindow::IOStates);
    if (QTest::currentTestFailed()) return;
    // Back on the window with the cable right, it reads again.
    f.board.setCable(sim::Cable::Prog);
    f.setBoard({{"W100", 2}});
    f.window->ShowChild(shell::ChildWindow::IOStates);
    STEP_COMPARE_IN(f.window.get(), f.points("lblSlot00State"), expectedPoints(2));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_IOStatus)
#include "tst_iostatus.moc"
