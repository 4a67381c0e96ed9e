// The shift data window: live counts through the PROG PORT per tab, the record offline, and
// the press-and-hold buttons that must never leave their flag raised on the machine.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "../support/WireDecoding.h"
#include "screens/LiveWindow.h"
#include "widgets/ControlNames.h"

using namespace varnox;

namespace {

using testing::writtenBytes;

// The main window showing the shift data window, OFFLINE, cable on the PROG PORT.
struct ShiftData : testing::MainWindowFixture {
    // The main window is made active before the shift data window opens, so that clicks and focus
    // changes in the tests reach the window. If the wait fails, QVERIFY2 returns from the
    // constructor with the failure recorded, and the child window is never opened.
    ShiftData() {
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY2(QTest::qWaitForWindowActive(window.get()), "main window not shown");
        window->ShowChild(shell::ChildWindow::ShiftData);
    }
    // The 40 data boxes are indexed lblData labels: boxes 0 to 11 are on tab 0, 12 to 25 on tab 1
    // and 26 to 39 on tab 2, as the Tab table below relies on.
    QLabel* box(int i) const { return control<QLabel>(widgets::indexed("lblData", i)); }
    QString text(int i) const { return box(i)->text(); }
    void goOnline() { find<QAction>("mnuViewOnline")->trigger(); }
    void selectTab(int tab) {
        // Clicking the centre of the tab's rectangle changes the tab through the tab bar's own
        // mouse handling, as a user would, rather than by setting the index.
        auto* bar = control<QTabBar>("tbsData");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    // Only the named cells are written; every other cell of the simulated board keeps its value.
    void setBoard(const std::map<std::string, std::int64_t>& cells) {
        for (const auto& [address, value] : cells) board.memory().setCell(address, value);
    }
    std::int64_t cell(const std::string& address) {
        // A cell that was never set reads as -1, so a comparison with 0 or 1 fails instead of
        // passing by default.
        return board.memory().cell(address).value_or(-1);
    }
    // Writes to one board byte since the wire was last cleared: the data written, in order.
    std::vector<int> writesTo(int byte) const {
        // For example, a hold and release of Transfer Data gives {0x20, 0} at byte 48, and a
        // keyboard press gives an empty list.
        std::vector<int> data;
        for (const auto& [address, value] : writtenBytes(port.sentBytes())) {
            if (address == byte) data.push_back(value);
        }
        return data;
    }
};

// The two buttons: the flag's board byte and bit, the tab that shows the button.
struct FlagButton {
    const char* name;
    // The cell name as the simulated board memory knows it; byte and bit are what the same flag
    // looks like on the wire.
    const char* address;
    int byte;
    // The value written to raise the flag is this mask, and 0 lowers it.
    int bit;
    int tab;
};
constexpr FlagButton resetRejects{"cmdResetRejects", "B999.0", 999, 0x01, 0};
constexpr FlagButton endOfShift{"cmdEndofShift", "F133", 48, 0x20, 1};

}  // namespace

// Lets Qt::MouseButton be a column of the data table below.
Q_DECLARE_METATYPE(Qt::MouseButton)

class tst_ShiftData : public QObject {
    Q_OBJECT

private slots:
    // The US English locale makes the boxes group digits with commas, so 1234567 is expected as
    // "1,234,567".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void controlsCarryTheirTexts();
    void onlinePassReadsOnlyTheSelectedTabsCells();
    void offlineShowsTheRecordGreyedEvenWithOfflineEditing();
    void buttonHeldWritesOneOnceAndReleaseZeroOnce_data();
    void buttonHeldWritesOneOnceAndReleaseZeroOnce();
    void keyboardSendsNothing();
    void raisedFlagGoesBackToZeroWithoutARelease_data();
    void raisedFlagGoesBackToZeroWithoutARelease();
    void holdEndedUnderALinkBoxLowersTheFlagOnceTheBoxCloses_data();
    void holdEndedUnderALinkBoxLowersTheFlagOnceTheBoxCloses();
    void wrongCableAsksUntilCancelGoesOffline();
    void failedReadLeavesTheLastValueShown();
    void switchingWindowsAndTabsDuringPassesIsSafe();
};

void tst_ShiftData::controlsCarryTheirTexts() {
    ShiftData f;
    auto* tabs = f.control<QTabBar>("tbsData");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("&Rejects Per Pocket"));
    QCOMPARE(tabs->tabText(1), QString("&Current Shift"));
    QCOMPARE(tabs->tabText(2), QString("&Last Shift"));
    QCOMPARE(f.window->childWindow()->objectName(), QString("frmData"));
    QCOMPARE(f.window->childWindow()->windowTitle(), QString("Shift Data"));
    // Each group box is found by object name, and its title is compared.
    const std::pair<const char*, const char*> frames[] = {{"fraResetRejects", "Rejects Per Pocket"},
                                                          {"fraEndofShift", "End of Shift"},
                                                          {"fraCurrentShift", "Current Shift"},
                                                          {"fraLastShift", "Last Shift"}};
    for (const auto& [name, title] : frames) {
        QCOMPARE(f.control<QGroupBox>(name)->title(), QString(title));
    }
    QCOMPARE(f.control<QPushButton>("cmdResetRejects")->text(), QString("Reset Rejects"));
    QCOMPARE(f.control<QPushButton>("cmdEndofShift")->text(), QString("Transfer Data"));
    // The pocket labels restart on each tab: n below 12 gives #n+1, and the rest give (n-14)%14+1.
    // For example, n=14 gives "#1", n=25 gives "#12", n=28 gives (14%14)+1 = "#1" and n=39 gives
    // "#12". Boxes 12/13 and 26/27 are the totals.
    for (int n = 0; n < 40; ++n) {
        QString expected;
        if (n == 12 || n == 26) {
            expected = "Total Good Cans:";
        } else if (n == 13 || n == 27) {
            expected = "Total Rejected Cans:";
        } else {
            expected = QString("#%1").arg(n < 12 ? n + 1 : (n - 14) % 14 + 1);
        }
        QCOMPARE(f.control<QLabel>(widgets::indexed("lblDescription", n))->text(), expected);
    }
}

// The board cells of the 40 boxes, with values that differ from one round to the next.
std::map<std::string, std::int64_t> shiftCells(int round) {
    // D1100/D1104 feed boxes 12 and 13, and D1200/D1204 feed boxes 26 and 27. For example, round 1
    // gives 1234568, shown as "1,234,568". Adding the round makes every value change between
    // rounds, so a new pass is visible.
    std::map<std::string, std::int64_t> cells{{"D1100", 1234567 + round},
                                              {"D1104", 4321 + round},
                                              {"D1200", 98765 + round},
                                              {"D1204", 12 + round}};
    // Each pocket's cell is 2 words on from the last: pocket 11 is W1072 (box 11), W1130 (box 25)
    // and W1230 (box 39). For example, box 39 in round 1 is 30+110+1 = "141".
    for (int pocket = 0; pocket < 12; ++pocket) {
        cells["W" + std::to_string(1020 + 2 * pocket)] = 7;  // the record's cells, not shown
        cells["W" + std::to_string(1050 + 2 * pocket)] = 1000 + 10 * pocket + round;
        cells["W" + std::to_string(1108 + 2 * pocket)] = 2000 + 10 * pocket + round;
        cells["W" + std::to_string(1208 + 2 * pocket)] = 30 + 10 * pocket + round;
    }
    return cells;
}

// Each tab's pass reads its own cells; the pockets' live counters are W1050 on, not the
// record's W1020 on. The boxes of the other tabs keep what they showed ("-" until read).
void tst_ShiftData::onlinePassReadsOnlyTheSelectedTabsCells() {
    ShiftData f;
    f.setBoard(shiftCells(0));
    f.goOnline();
    // Only tab 0 is read at first: box 11 is W1072 = 1000+110 = "1,110", and the boxes of the
    // other tabs still show "-".
    STEP_COMPARE_IN(f.window.get(), f.text(11), QString("1,110"));
    QCOMPARE(f.text(0), QString("1,000"));
    QCOMPARE(f.text(5), QString("1,050"));
    for (int n = 12; n < 40; ++n) QCOMPARE(f.text(n), QString("-"));
    // Online, the boxes of tabs not yet read are enabled even though they have no value.
    QVERIFY(f.box(20)->isEnabled());
    QVERIFY(f.control("cmdEndofShift")->isEnabled());

    struct Tab {
        int tab, first, last;
        std::vector<std::pair<int, QString>> texts;  // after round 1
    };
    // Tabs 1 and 2 are visited before tab 0 comes back, so each tab is read in a pass after the
    // others have been shown.
    const Tab tabs[] = {
        {1, 12, 25, {{12, "1,234,568"}, {13, "4,322"}, {14, "2,001"}, {25, "2,111"}}},
        {2, 26, 39, {{26, "98,766"}, {27, "13"}, {28, "31"}, {39, "141"}}},
        {0, 0, 11, {{0, "1,001"}, {11, "1,111"}}},
    };
    for (const Tab& tab : tabs) {
        f.selectTab(tab.tab);
        QVERIFY(f.control(widgets::indexed("fraData", tab.tab))->isVisible());
        // All 40 texts are saved before the board changes, so that boxes outside the selected tab
        // can be shown not to follow it.
        QStringList others;
        for (int n = 0; n < 40; ++n) others << f.text(n);
        // Setting round 1, waiting, then putting round 0 back means the next tab's boxes will
        // change again when round 1 is set once more.
        f.setBoard(shiftCells(1));
        for (const auto& [n, text] : tab.texts) STEP_COMPARE_IN(f.window.get(), f.text(n), text);
        f.setBoard(shiftCells(0));
        // Boxes outside the selected tab must keep the saved text. The boxes of tabs 1 and 2 still
        // hold round 1 values after the board has gone back to round 0, so no pass read them.
        for (int n = 0; n < 40; ++n) {
            if (n < tab.first || n > tab.last) QCOMPARE(f.text(n), others[n]);
        }
    }
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_ShiftData::offlineShowsTheRecordGreyedEvenWithOfflineEditing() {
    ShiftData f;
    // 999 on the board must never appear, because offline the boxes show parameter n of the setup
    // document in box n.
    f.setBoard({{"W1050", 999}});
    core::SetupDocument& setup = f.window->state().document();
    for (int n = 0; n < 40; ++n) setup.setParameter(n, 100 * n);
    // Parameter 0 gets a distinct value last, so its box showing "1,234,567" means the window has
    // taken all 40 values.
    setup.setParameter(0, 1234567);
    STEP_COMPARE_IN(f.window.get(), f.text(0), QString("1,234,567"));
    for (int n = 1; n < 40; ++n) {
        QCOMPARE(f.text(n), QString("%L1").arg(100 * n));
        QVERIFY(!f.box(n)->isEnabled());
    }
    // Offline editing allows the record to change, and the change is still shown, but the boxes,
    // buttons and frames stay grey.
    f.window->state().setOfflineEditing(true);
    setup.setParameter(39, 5);
    STEP_COMPARE_IN(f.window.get(), f.text(39), QString("5"));
    for (const char* name : {"lblData(0)", "lblDescription(0)", "cmdResetRejects", "cmdEndofShift",
                             "fraCurrentShift", "fraLastShift"}) {
        QVERIFY2(!f.control(name)->isEnabled(), name);
    }
    // Nothing at all is sent while OFFLINE.
    QVERIFY(f.port.wire().empty());
}

void tst_ShiftData::buttonHeldWritesOneOnceAndReleaseZeroOnce_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<Qt::MouseButton>("mouse");
    // Any mouse button makes a hold, whether left, right or middle.
    QTest::newRow("Transfer Data, left") << 1 << Qt::LeftButton;
    QTest::newRow("Transfer Data, right") << 1 << Qt::RightButton;
    QTest::newRow("Reset Rejects, left") << 0 << Qt::LeftButton;
    QTest::newRow("Reset Rejects, middle") << 0 << Qt::MiddleButton;
}

void tst_ShiftData::buttonHeldWritesOneOnceAndReleaseZeroOnce() {
    QFETCH(int, which);
    QFETCH(Qt::MouseButton, mouse);
    const FlagButton& flag = which == 1 ? endOfShift : resetRejects;
    ShiftData f;
    f.goOnline();
    auto* button = f.control<QPushButton>(flag.name);
    STEP_VERIFY_IN(f.window.get(), button->isEnabled());
    f.selectTab(flag.tab);
    // The wire is cleared after the tab click, so writesTo sees only the press and what follows
    // it.
    f.port.clearWire();
    QTest::mousePress(button, mouse);
    // The flag is raised on the board as soon as the press has been handled.
    QCOMPARE(f.cell(flag.address), 1);
    // Held over passes.
    const int lastBox = flag.tab == 0 ? 11 : 25;
    const std::string lastCell = flag.tab == 0 ? "W1072" : "W1130";
    f.setBoard({{lastCell, 4444}});
    STEP_COMPARE_IN(f.window.get(), f.text(lastBox), QString("4,444"));
    f.setBoard({{lastCell, 5555}});
    STEP_COMPARE_IN(f.window.get(), f.text(lastBox), QString("5,555"));
    QCOMPARE(f.cell(flag.address), 1);
    // During the hold the 1 was written once only; the passes do not write it again.
    QCOMPARE(f.writesTo(flag.byte), std::vector<int>{flag.bit});
    QTest::mouseRelease(button, mouse);
    QCOMPARE(f.cell(flag.address), 0);
    f.setBoard({{lastCell, 6666}});
    STEP_COMPARE_IN(f.window.get(), f.text(lastBox), QString("6,666"));
    // A pass after the release does not write the 0 again.
    QCOMPARE(f.writesTo(flag.byte), (std::vector<int>{flag.bit, 0}));
}

void tst_ShiftData::keyboardSendsNothing() {
    ShiftData f;
    f.goOnline();
    auto* button = f.control<QPushButton>("cmdResetRejects");
    STEP_VERIFY_IN(f.window.get(), button->isEnabled());
    f.port.clearWire();
    button->setFocus();
    // Space and Return would click a button, but only a mouse hold writes the flag, so nothing
    // reaches byte 999.
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QVERIFY(f.writesTo(resetRejects.byte).empty());
}

// Whatever ends a hold, the flag goes back to 0 on the machine.
void tst_ShiftData::raisedFlagGoesBackToZeroWithoutARelease_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("window unloaded") << "unload";
    QTest::newRow("program goes offline") << "offline";
    QTest::newRow("program ends") << "exit";
    QTest::newRow("focus leaves") << "focus";
    QTest::newRow("tab changed") << "tab";
}

void tst_ShiftData::raisedFlagGoesBackToZeroWithoutARelease() {
    QFETCH(QString, ending);
    ShiftData f;
    f.goOnline();
    auto* button = f.control<QPushButton>(endOfShift.name);
    STEP_VERIFY_IN(f.window.get(), button->isEnabled());
    f.selectTab(endOfShift.tab);
    f.port.clearWire();
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(f.cell("F133"), 1);
    if (ending == "unload") {
        // Showing another child window unloads the shift data window.
        f.window->ShowChild(shell::ChildWindow::MainDisplay);
    } else if (ending == "offline") {
        f.find<QAction>("mnuViewOffline")->trigger();
        QVERIFY(!f.port.isOpen());
    } else if (ending == "exit") {
        f.find<QAction>("mnuFileExit")->trigger();
        QVERIFY(!f.port.isOpen());
        // The board is released after the 0, as going OFFLINE does.
        QCOMPARE(f.port.sentBytes().back(), std::uint8_t{0xFF});
    } else if (ending == "focus") {
        // Moving focus to another control ends the hold without any mouse release.
        f.control("cmdDefault")->setFocus();
    } else {
        // Transfer Data is on tab 1, so changing to tab 2 takes the button away during the hold.
        f.selectTab(2);
    }
    QCOMPARE(f.cell("F133"), 0);
    QCOMPARE(f.writesTo(endOfShift.byte), (std::vector<int>{endOfShift.bit, 0}));
    // The release that comes late writes nothing more.
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(f.writesTo(endOfShift.byte), (std::vector<int>{endOfShift.bit, 0}));
}

// The link's no-reply box is open (a board access under way) when the hold ends: the link
// refuses the 0 then, so it goes once the box has closed.
void tst_ShiftData::holdEndedUnderALinkBoxLowersTheFlagOnceTheBoxCloses_data() {
    QTest::addColumn<bool>("unload");
    QTest::newRow("released") << false;
    QTest::newRow("window unloaded") << true;
}

void tst_ShiftData::holdEndedUnderALinkBoxLowersTheFlagOnceTheBoxCloses() {
    QFETCH(bool, unload);
    ShiftData f;
    f.goOnline();
    auto* button = f.control<QPushButton>(endOfShift.name);
    STEP_VERIFY_IN(f.window.get(), button->isEnabled());
    f.selectTab(endOfShift.tab);
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(f.cell("F133"), 1);
    bool raisedUnderTheBox = false;
    // The responder runs while the no-reply box is open: it ends the hold there and records that
    // the flag is still 1, because the 0 cannot go yet. It then lets the board answer again and
    // picks Retry, so the link stays ONLINE.
    f.prompter.respond([&](const link::Message&) {
        if (unload) {
            f.window->ShowChild(shell::ChildWindow::MainDisplay);
        } else {
            QTest::mouseRelease(button, Qt::LeftButton);
        }
        raisedUnderTheBox = f.cell("F133") == 1;
        f.board.faults().silent = false;
        return link::Answer::Retry;
    });
    // The board goes silent only after the responder is in place, so the next access of a pass
    // brings up the box.
    f.board.faults().silent = true;
    STEP_COMPARE_IN(f.window.get(), f.prompter.shown().size(), std::size_t{1});
    QVERIFY(raisedUnderTheBox);
    // Once the box has closed, the pending 0 is written without a further release.
    STEP_COMPARE_IN(f.window.get(), f.cell("F133"), std::int64_t{0});
    QCOMPARE(f.find<QLabel>("MODE")->text(), QString("ONLINE"));
    if (unload) {
        // An unload asked for under the box still finishes, leaving the main display.
        STEP_COMPARE_IN(f.window.get(), f.window->childWindow()->objectName(), QString("frmMain"));
    }
}

void tst_ShiftData::wrongCableAsksUntilCancelGoesOffline() {
    ShiftData f;
    const link::Message progPort{"Connect Cable to PROG PORT of R6830", "VARNOX",
                                 link::Icon::Warning, link::Buttons::RetryCancel};
    // The CAL cable stands on the board, so going online asks for the PROG PORT cable.
    f.board.setCable(sim::Cable::Cal);
    // The answers are used in order: Retry asks again, and Cancel gives up and leaves the program
    // OFFLINE.
    f.prompter.answer(link::Answer::Retry);
    f.prompter.answer(link::Answer::Cancel);
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.find<QLabel>("MODE")->text(), QString("OFFLINE"));
    // The message appears once for each answer, so it is seen twice in all.
    QCOMPARE(f.prompter.messages(), (std::vector<link::Message>{progPort, progPort}));
    QVERIFY(!f.box(0)->isEnabled());
    QVERIFY(!f.control("cmdResetRejects")->isEnabled());
}

// Every echo of the address high byte 4 (all the first tab's cells) comes back wrong: the
// boxes keep their values while the passes go on, and show the board's again once it answers.
void tst_ShiftData::failedReadLeavesTheLastValueShown() {
    ShiftData f;
    // W1050 feeds box 0 and W1072 feeds box 11, the first and last boxes of tab 0.
    f.setBoard({{"W1050", 1234}, {"W1072", 5}});
    f.goOnline();
    STEP_COMPARE_IN(f.window.get(), f.text(11), QString("5"));
    QCOMPARE(f.text(0), QString("1,234"));
    bool faulty = true;
    // Each time the address byte 4 goes to the board, its echo is spoiled, so every read of tab 0
    // fails while faulty is true.
    f.board.setLog([&](sim::Direction direction, std::uint8_t byte) {
        if (faulty && direction == sim::Direction::ToBoard && byte == 4) {
            f.board.faults().wrongEchoOn = f.board.bytesReceived();
        }
    });
    f.setBoard({{"W1050", 4321}, {"W1072", 6}});
    const auto before = f.port.sentBytes().size();
    // More than 300 bytes sent after the change means several passes have failed in a row.
    STEP_VERIFY_IN(f.window.get(), f.port.sentBytes().size() > before + 300);  // several passes
    QCOMPARE(f.text(0), QString("1,234"));
    QCOMPARE(f.text(11), QString("5"));
    // The failed reads raise no box and do not take the program OFFLINE.
    QVERIFY(f.prompter.shown().empty());
    QCOMPARE(f.find<QLabel>("MODE")->text(), QString("ONLINE"));
    faulty = false;
    // After the fault is cleared, both boxes take the board's new values.
    STEP_COMPARE_IN(f.window.get(), f.text(11), QString("6"));
    STEP_COMPARE_IN(f.window.get(), f.text(0), QString("4,321"));
}

// Switch windows and tabs again and again while the passes run, a button held at times.
void tst_ShiftData::switchingWindowsAndTabsDuringPassesIsSafe() {
    ShiftData f;
    f.setBoard({{"F152", 1}});  // the DF1 window has no driver warning to show
    f.goOnline();
    for (int round = 0; round < 30; ++round) {
        // Even rounds show shift data and odd rounds show the DF1 window, so every shift data
        // window opened is unloaded in the next round.
        const bool shift = round % 2 == 0;
        f.window->ShowChild(shift ? shell::ChildWindow::ShiftData : shell::ChildWindow::DF1);
        if (!shift) continue;
        STEP_VERIFY_IN(f.window.get(), f.control("cmdEndofShift")->isEnabled());
        // The tab follows round%3, giving tabs 0, 2, 1, 0 and so on over the even rounds.
        f.selectTab(round % 3);
        const auto before = f.port.sentBytes().size();
        // More bytes sent shows that passes are running on the tab just chosen.
        STEP_VERIFY_IN(f.window.get(), f.port.sentBytes().size() > before + 4);
        // The press is never released, so the flag raised here must be lowered by the unload in
        // the next round.
        if (round % 4 == 0) QTest::mousePress(f.control("cmdResetRejects"), Qt::LeftButton);
    }
    // After 30 switches only one child window is open.
    STEP_COMPARE_IN(f.window.get(), f.window->findChildren<QMdiSubWindow*>().size(), 1);
    // Both flags end at 0, including any held when its window was unloaded.
    QCOMPARE(f.cell("B999.0"), 0);
    QCOMPARE(f.cell("F133"), 0);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_ShiftData)
#include "tst_shiftdata.moc"
