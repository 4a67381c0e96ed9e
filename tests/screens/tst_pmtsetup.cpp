// The PMT set-up window over an in-process board on the CAL PORT: entries, the automatic
// modes, offline editing, the port check, the tabs and the MAINT alarm buttons.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "../support/MainWindowFixture.h"
#include "core/Journal.h"
#include "core/SetupFile.h"
#include "screens/LiveWindow.h"
#include "screens/ScreenControls.h"
#include "screens/pmt/PmtItems.h"
#include "widgets/EntryBox.h"
#include "widgets/UpDownArrows.h"

using namespace varnox;
using screens::indexed;
using testing::MainWindowFixture;
using widgets::EntryBox;

namespace {

// The memory operations in the bytes the PC sent: "R56" for a read of byte 56, "W56=12" for
// a write of 12 to it. Mode selects and the link's probes are left out.
QStringList boardOps(const std::vector<std::uint8_t>& sent) {
    QStringList ops;
    int mode = 0;
    std::size_t i = 0;
    while (i < sent.size()) {
        if (sent[i] == 0xFF) {  // attention; no cell of this window lies at 0xFF00 or above
            if (i + 1 < sent.size() && sent[i + 1] != 0xFF) mode = sent[i + 1];
            i += i + 1 < sent.size() && sent[i + 1] != 0xFF ? 2 : 1;
            continue;
        }
        const int address = i + 1 < sent.size() ? sent[i] * 256 + sent[i + 1] : -1;
        if (mode == 1 && address >= 0) {
            ops << QString("R%1").arg(address);
            i += 2;
        } else if (mode == 2 && i + 2 < sent.size()) {
            ops << QString("W%1=%2").arg(address).arg(sent[i + 2]);
            i += 3;
        } else {
            break;
        }
    }
    return ops;
}

bool containsRun(const QStringList& list, const QStringList& run) {
    for (qsizetype start = 0; start + run.size() <= list.size(); ++start) {
        if (list.mid(start, run.size()) == run) return true;
    }
    return false;
}

QStringList readsOf(std::initializer_list<int> addresses) {
    QStringList reads;
    for (const int address : addresses) reads << QString("R%1").arg(address);
    return reads;
}

link::Message rangeBox(int minimum, int maximum) {
    return {"Only a Number Between " + std::to_string(minimum) + " and " + std::to_string(maximum) +
                " can be Entered",
            "Set-up", link::Icon::Information, link::Buttons::Ok};
}

// The main window with the PMT window open, OFFLINE, and the cable on the CAL PORT.
struct PmtFixture : MainWindowFixture {
    qsizetype m_mark = 0;

    PmtFixture() { board.setCable(sim::Cable::Cal); }

    bool open() {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get())) return false;
        return openPmt();
    }

    // The PMT window, once its activation (the first step of its loop) has run.
    bool openPmt() {
        action("mnuPMT")->trigger();
        auto* pmt = qobject_cast<screens::LiveWindow*>(window->childWindow());
        if (pmt == nullptr || pmt->objectName() != "frmSetup") return false;
        QSignalSpy stepped(&pmt->loop(), &widgets::ServiceLoop::stepFinished);
        return stepped.wait();
    }

    // ONLINE, with a first pass over the setting tab read.
    bool goOnline() {
        mark();
        action("mnuViewOnline")->trigger();
        return testing::waitForSteps(window.get(), [this] { return ops().count("R54") >= 1; });
    }

    QAction* action(const QString& name) const {
        QAction* found = find<QAction>(name);
        if (found == nullptr) qFatal("no menu item %s", qPrintable(name));
        return found;
    }
    EntryBox* entry(int n) const { return control<EntryBox>(indexed("txtSetup", n)); }
    widgets::UpDownArrows* arrows(int n) const {
        return control<widgets::UpDownArrows>(indexed("updSetup", n));
    }
    QCheckBox* autoOffset() const { return control<QCheckBox>("chkEnableAutoOffset"); }
    QCheckBox* autoGain() const { return control<QCheckBox>("chkEnableAutoGain"); }
    QPushButton* alarmReset(int n) const {
        return control<QPushButton>(indexed("cmdAlarmReset", n));
    }

    void selectTab(int tab) {
        auto* bar = control<QTabBar>("tbsSetup");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }

    // Select-all on the click, the text typed over it, and Enter.
    void type(EntryBox* box, const QString& text, bool enter = true) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, text);
        if (enter) QTest::keyClick(box, Qt::Key_Return);
    }

    void mark() { m_mark = boardOps(port.sentBytes()).size(); }
    // The window's board operations since mark(); the background poll's B34 is left out.
    QStringList ops() const {
        QStringList all = boardOps(port.sentBytes()).mid(m_mark);
        all.removeAll("R34");
        return all;
    }
    QStringList writes() const { return ops().filter(QRegularExpression("^W")); }
    // At least one whole pass of the refresh read after mark(): its last cell read twice.
    bool waitForPass(int lastAddress) const {
        const QString read = QString("R%1").arg(lastAddress);
        return testing::waitForSteps(window.get(), [&] { return ops().count(read) >= 2; });
    }

    // Offline editing on, with the threshold entry showing `threshold`.
    bool editOffline(int threshold) {
        setParam(54, threshold);
        action("mnuEditOfflineEditing")->trigger();
        return testing::waitForSteps(window.get(), [&] {
            return entry(6)->isEnabled() && entry(6)->text() == QString::number(threshold);
        });
    }
    void pressCtrl(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
    }

    int param(int number) const { return window->state().CurrentSetup().ParamValue[number]; }
    void setParam(int number, int value) { window->state().document().setParameter(number, value); }
    std::int64_t cell(const char* address) const { return *board.memory().cell(address); }
    void setCell(const char* address, std::int64_t value) {
        board.memory().setCell(address, value);
    }

    // Every control of the window that is enabled now, by name.
    QStringList enabledControls() const {
        QStringList names;
        QWidget* pmt = window->childWindow();
        for (const auto* w : pmt->findChildren<QWidget*>(QRegularExpression("\\(\\d+\\)$"))) {
            if (w->isEnabled() && !w->objectName().startsWith("fraSetup")) {
                names << w->objectName();
            }
        }
        for (const auto* box : {autoOffset(), autoGain()}) {
            if (box->isEnabled()) names << box->objectName();
        }
        names.sort();
        return names;
    }
};

QStringList names(const char* name, std::initializer_list<int> indexes) {
    QStringList result;
    for (const int index : indexes) result << indexed(name, index);
    return result;
}

QStringList editingControlsOffline() {
    QStringList result = names("fraPMTSetup", {0, 1, 2}) +
                         names("lblDescription", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18}) +
                         names("txtSetup", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) +
                         names("updSetup", {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}) +
                         QStringList{"chkEnableAutoGain", "chkEnableAutoOffset"};
    result.sort();
    return result;
}

}  // namespace

class tst_PmtSetup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsCarryTheirNamesAndCaptions();
    void entryCommitStoresAndWritesTheBoard_data();
    void entryCommitStoresAndWritesTheBoard();
    void refusedEntryShowsTheRangeBoxAndKeepsItsValue_data();
    void refusedEntryShowsTheRangeBoxAndKeepsItsValue();
    void arrowPressStepsByOneAndCommits_data();
    void arrowPressStepsByOneAndCommits();
    void escapeTwiceKeepsTheOldValueAndTheRefreshResumes();
    void editsAreJournalledWithTheValueShownBefore();
    void automaticOffsetModeWritesInOrderAndSwapsTheLocks();
    void automaticGainModeWritesInOrderAndLocksTheLeakerEntries();
    void failedWriteSkipsTheRestButTheRecordKeepsTheChange();
    void failedReadOfTheGoodCanValueKeepsTheRecordsValue();
    void failedReadsLeaveTheLastValueShown();
    void offlineEditingFlagEnablesTheEditingControlsAtTheNextCycle();
    void offlineEditsChangeOnlyTheRecord();
    void wrongCableAsksForTheCalPortUntilCancelled();
    void tabChangeReadsOnlyThatTabsItems();
    void alarmResetButtonsFollowThePollAndWriteB36Bit6();
    void switchingWindowsDuringPassesIsSafe();
    void menuShortcutsWinOverTheEntrysKeys();
    void saveTakesTheValueBeingTyped();
    void refusedTypedValueStopsTheSave();
    void fileCommandsTakeTheTypedValueFirst_data();
    void fileCommandsTakeTheTypedValueFirst();
    void editIsAnnouncedAndTheOtherTabShowsItAtOnce();

private:
    std::unique_ptr<PmtFixture> f;
};

void tst_PmtSetup::init() {
    f = std::make_unique<PmtFixture>();
    QVERIFY(f->open());
}

void tst_PmtSetup::cleanup() {
    QVERIFY2(f->leftovers().empty(), f->leftovers().c_str());
    f.reset();
}

void tst_PmtSetup::controlsCarryTheirNamesAndCaptions() {
    QWidget* pmt = f->window->childWindow();
    QCOMPARE(pmt->windowTitle(), QString("PMT"));
    auto* tabs = f->control<QTabBar>("tbsSetup");
    QCOMPARE(tabs->tabText(0), QString("PMT Set&up Parameters"));
    QCOMPARE(tabs->tabText(1), QString("View PM&T Data"));
    QVERIFY(f->control("fraSetup(0)")->isVisible());
    QVERIFY(!f->control("fraSetup(1)")->isVisible());
    const QStringList frames{"PMT Offset", "Leaker Calibration", "PMT Input", "Good Can Data",
                             "Rejected Can Data"};
    for (int i = 0; i < 5; ++i) {
        const QString name = i < 3 ? indexed("fraPMTSetup", i) : indexed("fraPMTData", i - 3);
        QCOMPARE(f->control<QGroupBox>(name)->title(), frames[i]);
    }
    QCOMPARE(f->autoOffset()->text(), QString("Enable Automatic &Offset Mode:"));
    QCOMPARE(f->autoGain()->text(), QString("Enable Automatic Gain &Calibration Mode:"));
    for (int n : {0, 1}) QCOMPARE(f->alarmReset(n)->text(), QString("Reset M&AINT Alarm"));
    // Each entry's label is its buddy, so the access keys reach it.
    const QList<int> entryLabels{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18};
    for (int n = 0; n < 11; ++n) {
        auto* label = f->control<QLabel>(indexed("lblDescription", entryLabels[n]));
        QCOMPARE(label->buddy(), f->entry(n));
        if (n != 3) QVERIFY(f->arrows(n) != nullptr);
    }
    QCOMPARE(f->control<QLabel>("lblDescription(18)")->text(),
             QString("PMT &Input Offset (-250 to 250):"));
    QCOMPARE(f->control<QLabel>("lblDescription(16)")->text(), QString("Up Peak Max (PMT input):"));
    QCOMPARE(f->control<QLabel>("lblDescription(28)")->text(),
             QString("8th to Last Reject Value:"));
    for (int n = 0; n < 18; ++n) QVERIFY(f->find<QLabel>(indexed("lblData", n)) != nullptr);
    QVERIFY(f->find<QWidget>("updSetup(3)") == nullptr);
    QVERIFY(f->entry(3)->isReadOnly());
}

void tst_PmtSetup::entryCommitStoresAndWritesTheBoard_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QList<int>>("parameters");  // number, value, number, value...
    QTest::addColumn<QString>("shown");

    QTest::newRow("offset -12: magnitude then sign")
        << 0 << 0 << "-12" << QStringList{"W56=12", "W57=1"} << QList<int>{46, 12, 47, 1} << "-12";
    QTest::newRow("offset +7 on the data tab clears the sign")
        << 10 << 1 << "+7" << QStringList{"W56=7", "W57=0"} << QList<int>{46, 7, 47, 0} << "+7";
    QTest::newRow("1100 V is raw 233.75, stored 234")
        << 7 << 0 << "1100" << QStringList{"W53=234"} << QList<int>{55, 234} << "1101";
    QTest::newRow("gain on the data tab")
        << 9 << 1 << "1100" << QStringList{"W53=234"} << QList<int>{55, 234} << "1101";
    QTest::newRow("12.5 rounds to the even 12")
        << 6 << 0 << "12.5" << QStringList{"W58=12"} << QList<int>{54, 12} << "12";
    QTest::newRow("13.5 rounds to the even 14")
        << 5 << 0 << "13.5" << QStringList{"W74=14"} << QList<int>{53, 14} << "14";
}

void tst_PmtSetup::entryCommitStoresAndWritesTheBoard() {
    QFETCH(int, entry);
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(QStringList, writes);
    QFETCH(QList<int>, parameters);
    QFETCH(QString, shown);
    f->setCell("B36.0", 1);  // automatic offset off: the offset entries are editable
    f->setCell("B56", 3);
    f->setCell("B57", 1);
    QVERIFY(f->goOnline());
    QCOMPARE(f->entry(0)->text(), QString("-3"));
    if (tab == 1) f->selectTab(1);

    f->mark();
    f->type(f->entry(entry), typed);

    QCOMPARE(f->writes(), writes);
    for (qsizetype i = 0; i < parameters.size(); i += 2) {
        QCOMPARE(f->param(parameters[i]), parameters[i + 1]);
    }
    // The refresh reads the board back and shows the same.
    QVERIFY(f->waitForPass(tab == 0 ? 54 : 57));
    QCOMPARE(f->entry(entry)->text(), shown);
}

void tst_PmtSetup::refusedEntryShowsTheRangeBoxAndKeepsItsValue_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("parameter");

    // 400 V is raw 85: the box names the raw limits, not volts.
    QTest::newRow("400 V") << 7 << "400" << 106 << 255 << "1101" << 55;
    QTest::newRow("not a number") << 6 << "12a" << 0 << 255 << "75" << 54;
    QTest::newRow("above the good can range") << 1 << "36" << 15 << 35 << "30" << 48;
}

void tst_PmtSetup::refusedEntryShowsTheRangeBoxAndKeepsItsValue() {
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, kept);
    QFETCH(int, parameter);
    f->setCell("B53", 234);
    f->setCell("B58", 75);
    f->setCell("B69", 30);
    QVERIFY(f->goOnline());
    const int before = f->param(parameter);
    f->prompter.answer(link::Answer::Ok);

    f->mark();
    f->type(f->entry(entry), typed);

    QCOMPARE(f->prompter.messages(), std::vector<link::Message>{rangeBox(minimum, maximum)});
    QCOMPARE(f->entry(entry)->text(), kept);
    QCOMPARE(QApplication::focusWidget(), f->entry(entry));
    QVERIFY(f->writes().isEmpty());
    QCOMPARE(f->param(parameter), before);
}

void tst_PmtSetup::arrowPressStepsByOneAndCommits_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("gain up one raw step") << 7 << "up" << QStringList{"W53=235"} << "1106";
    QTest::newRow("offset down through zero")
        << 0 << "down" << QStringList{"W56=1", "W57=1"} << "-1";
    QTest::newRow("sensitivity at its top writes nothing") << 8 << "up" << QStringList{} << "7";
}

void tst_PmtSetup::arrowPressStepsByOneAndCommits() {
    QFETCH(int, entry);
    QFETCH(QString, arrow);
    QFETCH(QStringList, writes);
    QFETCH(QString, shown);
    f->setCell("B36.0", 1);
    f->setCell("B53", 234);
    f->setCell("B54", 7);
    QVERIFY(f->goOnline());

    f->mark();
    QTest::mouseClick(f->arrows(entry)->findChild<QToolButton*>(arrow), Qt::LeftButton);

    QCOMPARE(f->writes(), writes);
    QCOMPARE(f->entry(entry)->text(), shown);
    QCOMPARE(QApplication::focusWidget(), f->control("cmdDefault"));
    QVERIFY(f->waitForPass(54));
    QCOMPARE(f->entry(entry)->text(), shown);
}

// An entry commits the record first and writes after; the automatic gain check box writes
// first and changes the record after: both journal the value the window showed.
void tst_PmtSetup::editsAreJournalledWithTheValueShownBefore() {
    f->setCell("B58", 75);
    QVERIFY(f->goOnline());
    f->type(f->entry(6), "80");
    QCOMPARE(f->cell("B58"), 80);
    f->autoGain()->click();  // off: the mode bit, then the leaker value and error
    QCOMPARE(f->cell("B36.1"), 1);

    const auto read = core::readJournal(core::Journal::fileIn(f->folder.path() / "Support"));
    QCOMPARE(read.entries.size(), std::size_t{4});
    const core::JournalEntry& threshold = read.entries[0];
    QCOMPARE(threshold.source, std::string("PMT"));
    QCOMPARE(threshold.parameter, std::string("B58 Leaker reject threshold"));
    QCOMPARE(threshold.oldValue, std::string("75"));
    QCOMPARE(threshold.newValue, std::string("80"));
    QCOMPARE(threshold.result, std::string("written"));
    QCOMPARE(read.entries[1].parameter,
             std::string("B36.1 Automatic gain calibration mode (0 = enabled)"));
    QCOMPARE(read.entries[1].oldValue, std::string("0"));
    QCOMPARE(read.entries[1].newValue, std::string("1"));
}

void tst_PmtSetup::escapeTwiceKeepsTheOldValueAndTheRefreshResumes() {
    f->setCell("B58", 75);
    QVERIFY(f->goOnline());
    EntryBox* threshold = f->entry(6);
    QCOMPARE(threshold->text(), QString("75"));

    f->mark();
    f->type(threshold, "99", false);
    // The refresh leaves the entry alone while it is edited.
    f->setCell("B58", 77);
    f->setCell("B54", 5);
    QVERIFY(f->waitForPass(54));
    QCOMPARE(f->entry(8)->text(), QString("5"));
    QCOMPARE(threshold->text(), QString("99"));

    QTest::keyClick(threshold, Qt::Key_Escape);
    QCOMPARE(threshold->text(), QString("75"));
    QCOMPARE(QApplication::focusWidget(), threshold);
    QTest::keyClick(threshold, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), f->control("cmdDefault"));

    STEP_COMPARE_IN(f->window.get(), threshold->text(), QString("77"));
    QVERIFY(f->writes().isEmpty());
    QVERIFY(f->prompter.shown().empty());
}

void tst_PmtSetup::automaticOffsetModeWritesInOrderAndSwapsTheLocks() {
    f->setCell("B69", 30);
    f->setCell("B70", 2);
    QVERIFY(f->goOnline());
    QCOMPARE(f->autoOffset()->checkState(), Qt::Checked);  // the disable bit B36.0 is 0
    const auto offsetLocked = [this](bool locked) {
        for (int n : {0, 10}) {
            if (f->entry(n)->isLocked() != locked) return false;
            if (f->arrows(n)->isHidden() != locked) return false;
        }
        for (int n : {1, 2}) {
            if (f->entry(n)->isLocked() == locked) return false;
            if (f->arrows(n)->isHidden() == locked) return false;
        }
        return true;
    };
    QVERIFY(offsetLocked(true));

    f->mark();
    f->autoOffset()->click();
    QCOMPARE(f->autoOffset()->checkState(), Qt::Unchecked);
    QCOMPARE(f->ops(), (QStringList{"R36", "W36=1", "W69=0", "W70=0"}));
    QCOMPARE(f->cell("B36.0"), 1);
    QCOMPARE(f->param(45), 1);
    QCOMPARE(f->param(48), 0);
    QCOMPARE(f->param(49), 0);
    QVERIFY(offsetLocked(false));

    // Turned on again with a good can value below 15 on the board: it is raised to 15.
    f->setCell("B69", 10);
    f->mark();
    f->autoOffset()->click();
    QCOMPARE(f->autoOffset()->checkState(), Qt::Checked);
    QCOMPARE(f->ops(), (QStringList{"R36", "W36=0", "R69", "W69=15"}));
    QCOMPARE(f->param(45), 0);
    QCOMPARE(f->param(48), 15);
    QVERIFY(offsetLocked(true));
}

void tst_PmtSetup::automaticGainModeWritesInOrderAndLocksTheLeakerEntries() {
    QVERIFY(f->goOnline());
    QCOMPARE(f->autoGain()->checkState(), Qt::Checked);
    QVERIFY(!f->entry(4)->isLocked() && !f->entry(5)->isLocked());

    f->mark();
    f->autoGain()->click();
    QCOMPARE(f->autoGain()->checkState(), Qt::Unchecked);
    QCOMPARE(f->ops(), (QStringList{"R36", "W36=2", "W73=200", "W74=0"}));
    QCOMPARE(f->param(50), 1);
    QCOMPARE(f->param(52), 200);
    QCOMPARE(f->param(53), 0);
    for (int n : {4, 5}) {
        QVERIFY(f->entry(n)->isLocked());
        QVERIFY(f->arrows(n)->isHidden());
    }

    // Clicks only toggle: never back to grey.
    f->mark();
    f->autoGain()->click();
    QCOMPARE(f->autoGain()->checkState(), Qt::Checked);
    QCOMPARE(f->ops(), (QStringList{"R36", "W36=0"}));
    QCOMPARE(f->param(50), 0);
    QVERIFY(!f->entry(4)->isLocked() && !f->arrows(4)->isHidden());
}

void tst_PmtSetup::failedWriteSkipsTheRestButTheRecordKeepsTheChange() {
    f->setCell("B73", 120);
    f->setCell("B74", 5);
    QVERIFY(f->goOnline());
    f->board.faults().silent = true;
    f->prompter.answer(link::Answer::Cancel);  // "Cannot Communicate with Target Board."

    f->autoGain()->click();

    QCOMPARE(f->prompter.shown().size(), std::size_t{1});
    QVERIFY(f->window->link().CommError);
    QCOMPARE(f->cell("B36.1"), 0);
    QCOMPARE(f->cell("B73"), 120);
    QCOMPARE(f->cell("B74"), 5);
    QCOMPARE(f->param(50), 1);
    QCOMPARE(f->param(52), 200);
    QCOMPARE(f->param(53), 0);
    // The next cycle takes the program OFFLINE.
    STEP_COMPARE_IN(f->window.get(), f->control<QLabel>("MODE")->text(),
                    testing::offlineBoardSilent);
    STEP_VERIFY_IN(f->window.get(), !f->entry(6)->isEnabled());
}

// The board hangs right after it stores a byte at the watched address.
struct HangAfterWriteTo : sim::BoardObserver {
    sim::Board& board;
    std::uint16_t address;
    HangAfterWriteTo(sim::Board& b, std::uint16_t a) : board(b), address(a) {}
    void catchUp() override {}
    void written(std::uint16_t written) override {
        if (written == address) board.faults().silentAfter = board.bytesReceived();
    }
};

void tst_PmtSetup::failedReadOfTheGoodCanValueKeepsTheRecordsValue() {
    f->setCell("B36.0", 1);  // automatic offset off
    QVERIFY(f->goOnline());
    QCOMPARE(f->autoOffset()->checkState(), Qt::Unchecked);
    f->setParam(48, 25);
    HangAfterWriteTo hang(f->board, 36);
    f->board.setObserver(&hang);
    f->prompter.answer(link::Answer::Cancel);  // "Cannot Communicate with Target Board."

    f->mark();
    f->autoOffset()->click();

    f->board.setObserver(nullptr);
    QCOMPARE(f->cell("B36.0"), 0);
    QVERIFY(f->window->link().CommError);
    QCOMPARE(f->param(45), 0);
    QCOMPARE(f->param(48), 25);
    QVERIFY(f->writes() == QStringList{"W36=0"});
}

// Reads that fail on a wrong echo leave the entries as they were, never the link's "0".
void tst_PmtSetup::failedReadsLeaveTheLastValueShown() {
    f->setCell("B58", 75);
    QVERIFY(f->goOnline());
    STEP_COMPARE_IN(f->window.get(), f->entry(6)->text(), QString("75"));
    // Every echo of the address high byte 0 (all the setting tab's cells) comes back wrong.
    f->board.setLog([this](sim::Direction direction, std::uint8_t byte) {
        if (direction == sim::Direction::ToBoard && byte == 0) {
            f->board.faults().wrongEchoOn = f->board.bytesReceived();
        }
    });
    f->setCell("B58", 80);
    // More steps than a whole pass of the tab takes.
    widgets::ServiceLoop& loop =
        qobject_cast<screens::LiveWindow*>(f->window->childWindow())->loop();
    QSignalSpy stepped(&loop, &widgets::ServiceLoop::stepFinished);
    while (stepped.count() < 2 * screens::PmtItemCount) QVERIFY(stepped.wait());
    QCOMPARE(f->entry(6)->text(), QString("75"));
    f->board.setLog({});
    STEP_COMPARE_IN(f->window.get(), f->entry(6)->text(), QString("80"));
}

void tst_PmtSetup::offlineEditingFlagEnablesTheEditingControlsAtTheNextCycle() {
    QVERIFY(f->enabledControls().isEmpty());

    f->action("mnuEditOfflineEditing")->trigger();
    STEP_COMPARE_IN(f->window.get(), f->enabledControls(), editingControlsOffline());

    f->action("mnuEditOfflineEditing")->trigger();
    STEP_VERIFY_IN(f->window.get(), f->enabledControls().isEmpty());
}

void tst_PmtSetup::offlineEditsChangeOnlyTheRecord() {
    f->setParam(45, 0);  // automatic offset on
    f->setParam(46, 25);
    f->setParam(47, 1);
    f->setParam(50, 1);  // automatic gain off
    f->setParam(55, 234);
    f->setParam(66, 9);
    f->action("mnuEditOfflineEditing")->trigger();
    STEP_VERIFY_IN(f->window.get(), f->entry(6)->isEnabled());
    QCOMPARE(f->entry(0)->text(), QString("-25"));
    QCOMPARE(f->entry(10)->text(), QString("-25"));
    QCOMPARE(f->entry(7)->text(), QString("1101"));
    QCOMPARE(f->control<QLabel>("lblData(9)")->text(), QString("9"));
    QCOMPARE(f->autoOffset()->checkState(), Qt::Checked);
    QCOMPARE(f->autoGain()->checkState(), Qt::Unchecked);
    QVERIFY(f->entry(4)->isLocked());

    f->type(f->entry(6), "90");
    QCOMPARE(f->param(54), 90);
    f->autoOffset()->click();
    QCOMPARE(f->param(45), 1);
    QCOMPARE(f->param(48), 0);
    QCOMPARE(f->param(49), 0);
    QVERIFY(f->port.sentBytes().empty());

    // An edit left open when offline editing is switched off is dropped, unchecked.
    f->type(f->entry(8), "5", false);
    f->action("mnuEditOfflineEditing")->trigger();
    STEP_VERIFY_IN(f->window.get(), !f->entry(8)->isEnabled());
    QCOMPARE(f->param(56), 7);
    STEP_COMPARE_IN(f->window.get(), f->entry(8)->text(), QString("7"));
    QVERIFY(f->prompter.shown().empty());
}

void tst_PmtSetup::wrongCableAsksForTheCalPortUntilCancelled() {
    // ONLINE on the main display with the cable on the PROG PORT, then the PMT window.
    f->board.setCable(sim::Cable::Prog);
    f->action("mnuWindowForm(0)")->trigger();
    f->action("mnuViewOnline")->trigger();
    bool untouchedDuringBoxes = true;
    for (const link::Answer answer : {link::Answer::Retry, link::Answer::Cancel}) {
        f->prompter.respond([this, answer, &untouchedDuringBoxes](const link::Message&) {
            // Nothing is editable, and no value has arrived: the check boxes are still grey.
            untouchedDuringBoxes = untouchedDuringBoxes && !f->entry(6)->isEnabled() &&
                                   f->autoOffset()->checkState() == Qt::PartiallyChecked &&
                                   f->autoGain()->checkState() == Qt::PartiallyChecked;
            return answer;
        });
    }

    f->mark();
    QVERIFY(f->openPmt());

    STEP_COMPARE_IN(f->window.get(), f->control<QLabel>("MODE")->text(), QString("OFFLINE"));
    const link::Message calPort{"Connect Cable to CAL PORT of R6830", "VARNOX", link::Icon::Warning,
                                link::Buttons::RetryCancel};
    QCOMPARE(f->prompter.messages(), (std::vector<link::Message>{calPort, calPort}));
    QCOMPARE(f->ops(), (QStringList{"R95", "R95"}));
    QVERIFY(untouchedDuringBoxes);
    QVERIFY(!f->window->link().OnlineMode);
}

void tst_PmtSetup::tabChangeReadsOnlyThatTabsItems() {
    QVERIFY(f->goOnline());
    const QStringList setupPass = readsOf({36, 56, 57, 69, 70, 36, 72, 73, 74, 58, 53, 54});
    const QStringList dataPass = readsOf(
        {53, 55, 59, 62, 63, 64, 65, 67, 68, 66, 71, 80, 81, 82, 83, 84, 85, 86, 87, 56, 57});
    f->mark();
    QVERIFY(f->waitForPass(54));
    QVERIFY(containsRun(f->ops(), setupPass));
    for (const QString& op : f->ops()) QVERIFY2(setupPass.contains(op), qPrintable(op));
    // The check boxes take the board's bits once per tab change, not on every pass.
    f->setCell("B36.0", 1);
    f->mark();
    QVERIFY(f->waitForPass(54));
    QCOMPARE(f->autoOffset()->checkState(), Qt::Checked);

    f->selectTab(1);
    QVERIFY(f->control("fraSetup(1)")->isVisible());
    QVERIFY(!f->control("fraSetup(0)")->isVisible());
    f->mark();
    QVERIFY(f->waitForPass(57));
    QVERIFY(containsRun(f->ops(), dataPass));
    for (const QString& op : f->ops()) QVERIFY2(dataPass.contains(op), qPrintable(op));

    f->selectTab(0);
    STEP_COMPARE_IN(f->window.get(), f->autoOffset()->checkState(), Qt::Unchecked);
}

void tst_PmtSetup::alarmResetButtonsFollowThePollAndWriteB36Bit6() {
    f->control<QTimer>("tmrBackgroungUpdate")->setInterval(1);
    QVERIFY(f->goOnline());
    const auto shown = [this] {
        return !f->alarmReset(0)->isHidden() && !f->alarmReset(1)->isHidden();
    };
    const auto hidden = [this] {
        return f->alarmReset(0)->isHidden() && f->alarmReset(1)->isHidden();
    };
    QVERIFY(hidden());
    f->setCell("B34", 0x10);  // offset exceeded +250
    STEP_VERIFY_IN(f->window.get(), shown());

    for (int button : {0, 1}) {
        f->selectTab(button);
        f->setCell("B36", 0x03);
        f->mark();
        QTest::mouseClick(f->alarmReset(button), Qt::LeftButton);
        QCOMPARE(f->writes(), QStringList{"W36=67"});
    }

    f->setCell("B34", 0);
    STEP_VERIFY_IN(f->window.get(), hidden());

    // Loaded again while the alarm stands: hidden at first, then shown by the poll.
    f->setCell("B34", 0x20);
    STEP_VERIFY_IN(f->window.get(), shown());
    f->action("mnuWindowForm(0)")->trigger();
    f->action("mnuPMT")->trigger();
    QVERIFY(hidden());
    STEP_VERIFY_IN(f->window.get(), shown());
}

// Switch between the PMT window and the main display again and again while their passes run,
// with an edit left open, and from inside the CAL PORT box of a PMT step; run under the
// sanitizers.
void tst_PmtSetup::switchingWindowsDuringPassesIsSafe() {
    QVERIFY(f->goOnline());
    for (int round = 0; round < 30; ++round) {
        const bool pmt = round % 2 == 1;
        f->board.setCable(pmt ? sim::Cable::Cal : sim::Cable::Prog);
        f->window->ShowChild(pmt ? shell::ChildWindow::PMT : shell::ChildWindow::MainDisplay);
        // Out of range: a check on the way out would raise the range box.
        if (pmt) f->type(f->entry(6), "999", false);
        const auto before = f->port.sentBytes().size();
        STEP_VERIFY_IN(f->window.get(), f->port.sentBytes().size() > before + 4);
    }
    // The CAL PORT box is open in a step of the PMT window when the user switches.
    f->board.setCable(sim::Cable::Prog);
    f->window->ShowChild(shell::ChildWindow::MainDisplay);
    int boxes = 0;
    for (int i = 1; i <= 5; ++i) {
        f->prompter.respond([&](const link::Message& box) {
            ++boxes;
            if (box.text == "Connect Cable to CAL PORT of R6830") {
                f->window->ShowChild(shell::ChildWindow::MainDisplay);
            }
            return link::Answer::Retry;
        });
        f->window->ShowChild(shell::ChildWindow::PMT);
        STEP_COMPARE_IN(f->window.get(), boxes, i);
        STEP_COMPARE_IN(f->window.get(), f->window->findChildren<QMdiSubWindow*>().size(), 1);
        QCOMPARE(f->window->childWindow()->windowTitle(), QString("Main Display"));
    }
    QVERIFY(f->window->link().OnlineMode);
    // Edits left open by the switches were dropped unchecked.
    QCOMPARE(f->param(54), 75);
}

// Ctrl+X is Cut to a line edit, but in this program it exports the shift data, with the
// value being typed committed first.
void tst_PmtSetup::menuShortcutsWinOverTheEntrysKeys() {
    QVERIFY(f->editOffline(75));
    f->type(f->entry(6), "92", false);
    f->dialogs.cancel();

    QTest::keyClick(f->entry(6), Qt::Key_X, Qt::ControlModifier);

    QCOMPARE(f->dialogs.requests().size(), std::size_t{1});
    QCOMPARE(f->dialogs.requests().front().filter, std::string("Text Files(*.txt)|*.txt|"));
    QCOMPARE(f->entry(6)->text(), QString("92"));
    QCOMPARE(f->param(54), 92);
    // Keys that are no menu shortcut stay the entry's own.
    QTest::mouseClick(f->entry(6), Qt::LeftButton);
    QTest::keyClick(f->entry(6), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f->entry(6), Qt::Key_Delete);
    QCOMPARE(f->entry(6)->text(), QString());
}

void tst_PmtSetup::saveTakesTheValueBeingTyped() {
    QVERIFY(f->editOffline(75));
    const auto file = f->folder.path() / "typed.sdt";
    f->dialogs.choose(file);  // untitled: Save runs Save As

    f->type(f->entry(6), "92", false);
    f->pressCtrl(Qt::Key_S);

    std::string error;
    const auto saved = core::SetupFile::read(file.string(), error);
    QVERIFY2(saved, error.c_str());
    QCOMPARE(saved->ParamValue[54], 92);
    QCOMPARE(f->entry(6)->text(), QString("92"));
    QVERIFY(!f->entry(6)->isEditing());
    QVERIFY(f->window->state().SavedSetup() == f->window->state().CurrentSetup());
}

// A refused value is not saved, and neither is the old one behind the user's back: the
// entry keeps the focus with the value from before the edit, and the next Save takes that.
void tst_PmtSetup::refusedTypedValueStopsTheSave() {
    QVERIFY(f->editOffline(75));
    f->prompter.answer(link::Answer::Ok);

    f->type(f->entry(6), "300", false);
    f->pressCtrl(Qt::Key_S);

    QCOMPARE(f->prompter.messages(), std::vector<link::Message>{rangeBox(0, 255)});
    QVERIFY(f->dialogs.requests().empty());
    QCOMPARE(f->entry(6)->text(), QString("75"));
    QCOMPARE(QApplication::focusWidget(), f->entry(6));
    QCOMPARE(f->param(54), 75);

    const auto file = f->folder.path() / "kept.sdt";
    f->dialogs.choose(file);
    f->pressCtrl(Qt::Key_S);
    std::string error;
    const auto saved = core::SetupFile::read(file.string(), error);
    QVERIFY2(saved, error.c_str());
    QCOMPARE(saved->ParamValue[54], 75);
    QCOMPARE(f->dialogs.unexpected(), 0);
}

void tst_PmtSetup::fileCommandsTakeTheTypedValueFirst_data() {
    QTest::addColumn<QString>("item");
    // Each command's first box shows what the record held when it started; the save
    // question of New, Open and Exit is asked only because the typed value went in.
    for (const char* item :
         {"mnuFileNew", "mnuFileOpen", "mnuFileUploadData(0)", "mnuFileDownloadProgram",
          "mnuFileDownloadData(1)", "mnuFilePrint", "mnuFileExit"}) {
        QTest::newRow(item) << QString(item);
    }
}

void tst_PmtSetup::fileCommandsTakeTheTypedValueFirst() {
    QFETCH(QString, item);
    QVERIFY(f->editOffline(75));
    int recordWhenAsked = -1;
    if (item == "mnuFilePrint") {
        // Print Report asks with its print dialog.
        f->printDialogs.respond([&](QPrinter&) {
            recordWhenAsked = f->param(54);
            return false;
        });
    } else {
        f->prompter.respond([&](const link::Message& box) {
            recordWhenAsked = f->param(54);
            return box.buttons == link::Buttons::Ok ? link::Answer::Ok : link::Answer::Cancel;
        });
    }

    f->type(f->entry(6), "92", false);
    f->action(item)->trigger();

    QCOMPARE(f->prompter.shown().size() + f->printDialogs.asked(), std::size_t{1});
    QCOMPARE(recordWhenAsked, 92);
    QVERIFY(!f->entry(6)->isEditing());
}

void tst_PmtSetup::editIsAnnouncedAndTheOtherTabShowsItAtOnce() {
    f->setParam(45, 1);  // automatic offset off: the offset entries are editable
    QVERIFY(f->editOffline(75));
    STEP_VERIFY_IN(f->window.get(), !f->entry(0)->isLocked());
    widgets::ServiceLoop& loop =
        qobject_cast<screens::LiveWindow*>(f->window->childWindow())->loop();
    QSignalSpy stepped(&loop, &widgets::ServiceLoop::stepFinished);
    // From the next pass on the window rests an hour between offline passes.
    loop.stop();
    loop.setRestInterval(60 * 60 * 1000);
    loop.start();
    QVERIFY(stepped.wait());
    QSignalSpy changed(&f->window->state(), &shell::ProgramState::workingSetupChanged);

    f->type(f->entry(0), "-12");

    QVERIFY(!changed.isEmpty());
    QVERIFY(stepped.wait());
    QCOMPARE(f->entry(10)->text(), QString("-12"));
}

QTEST_MAIN(tst_PmtSetup)
#include "tst_pmtsetup.moc"
