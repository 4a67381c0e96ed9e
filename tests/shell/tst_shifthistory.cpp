// The shift log as "Transfer Data" of the shift data window fills it, and View > Shift
// History, which shows it as a table and a bar chart of the rejects per pocket.
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>

#include "core/ShiftLog.h"
#include "shell/frmShiftHistory.h"
#include "sim/Machine.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Screenshots.h"

using namespace varnox;

namespace {

// The main window ONLINE over a running machine, the shift data window on its Current Shift
// tab.
struct ShiftChange : testing::MainWindowFixture {
    sim::Machine machine{board, clock};

    ShiftChange() {
        machine.start();
        machine.stop();  // the counts stand still; the board still acts on the flags
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY2(QTest::qWaitForWindowActive(window.get()), "main window not shown");
        window->ShowChild(shell::ChildWindow::ShiftData);
        find<QAction>("mnuViewOnline")->trigger();
        STEP_VERIFY_IN(window.get(), control("cmdEndofShift")->isEnabled());
        auto* tabs = control<QTabBar>("tbsData");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    }

    // The current shift's counts as the machine has counted them: `good` cans and the
    // pocket's number times `perPocket` rejects in each pocket.
    void countShift(std::int64_t good, std::int64_t perPocket) {
        std::int64_t rejected = 0;
        for (int pocket = 0; pocket < 12; ++pocket) {
            board.memory().setCell("W" + std::to_string(1108 + 2 * pocket),
                                   (pocket + 1) * perPocket);
            rejected += (pocket + 1) * perPocket;
        }
        board.memory().setCell("D1100", good);
        board.memory().setCell("D1104", rejected);
    }
    void transferData() {
        auto* button = control<QPushButton>("cmdEndofShift");
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    std::filesystem::path logFile() const {
        return core::ShiftLog::fileIn(folder.path() / "Support");
    }
    shell::frmShiftHistory* openHistory() {
        find<QAction>("mnuViewShiftHistory")->trigger();
        return find<shell::frmShiftHistory>("frmShiftHistory");
    }
};

QStringList column(const QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, column)->text();
    return texts;
}

// The bars of the chart: the rejects of pockets #1 to #12.
QList<qreal> bars(const shell::frmShiftHistory* view) {
    auto* chart = view->findChild<QChartView*>("chtShiftRejects")->chart();
    if (chart->series().size() != 1) return {};
    auto* series = qobject_cast<QBarSeries*>(chart->series().front());
    if (series == nullptr || series->count() != 1) return {};
    QList<qreal> values;
    for (int i = 0; i < series->barSets().front()->count(); ++i) {
        values << series->barSets().front()->at(i);
    }
    return values;
}

QList<qreal> pocketsTimes(qreal perPocket) {
    QList<qreal> values;
    for (int pocket = 1; pocket <= 12; ++pocket) values << pocket * perPocket;
    return values;
}

}  // namespace

class tst_ShiftHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void eachTransferDataLogsTheShiftItEnded();
    void historyShowsTheShiftsNewestFirstAndChartsTheChosenOnes();
    void aLogThatCannotBeWrittenIsToldOnceAndTheShiftsStillChange();
};

void tst_ShiftHistory::eachTransferDataLogsTheShiftItEnded() {
    ShiftChange f;
    f.countShift(1000, 1);
    f.transferData();
    QCOMPARE(*f.board.memory().cell("F133"), 0);
    QCOMPARE(*f.board.memory().cell("D1100"), 0);  // the board started a new shift
    f.countShift(2000, 3);
    f.transferData();

    const auto read = core::readShiftLog(f.logFile());
    QCOMPARE(read.damagedLines, 0);
    QCOMPARE(read.shifts.size(), std::size_t{2});
    QCOMPARE(read.shifts[0].goodCans, 1000);
    QCOMPARE(read.shifts[0].rejectedCans, 78);
    QCOMPARE(read.shifts[0].pocketRejects[11], 12);
    QCOMPARE(read.shifts[1].goodCans, 2000);
    QCOMPARE(read.shifts[1].pocketRejects[0], 3);
    QVERIFY(core::parseJournalTime(read.shifts[1].time));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_ShiftHistory::historyShowsTheShiftsNewestFirstAndChartsTheChosenOnes() {
    ShiftChange f;
    f.countShift(1000, 1);
    f.transferData();
    auto* view = f.openHistory();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->windowTitle(), QString("Shift History"));
    auto* table = view->findChild<QTableWidget*>("grdShifts");
    QCOMPARE(table->rowCount(), 1);

    // The open window follows the log.
    QSignalSpy reloaded(view, &shell::frmShiftHistory::reloaded);
    f.countShift(2000, 3);
    f.transferData();
    QVERIFY2(reloaded.wait(5000), "the open history did not follow the log");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(column(table, 1), (QStringList{"2,000", "1,000"}));
    QCOMPARE(column(table, 2), (QStringList{"234", "78"}));
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QString("#1"));
    QCOMPARE(column(table, 14), (QStringList{"36", "12"}));
    QVERIFY(view->findChild<QLabel*>("lblShiftsStatus")->text().startsWith("2 shifts logged."));

    // The newest shift is chosen at first; a click chooses another, Ctrl adds one to it.
    QCOMPARE(bars(view), pocketsTimes(3));
    const auto clickRow = [&](int row, Qt::KeyboardModifiers keys = {}) {
        const QRect cell = table->visualItemRect(table->item(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, keys, cell.center());
    };
    clickRow(1);
    QCOMPARE(bars(view), pocketsTimes(1));
    QVERIFY(view->findChild<QChartView*>("chtShiftRejects")->chart()->title().contains("ended"));
    testing::saveScreenshot(view, "shifts-history-older-chosen");
    clickRow(0, Qt::ControlModifier);
    QCOMPARE(bars(view), pocketsTimes(4));
    QVERIFY(view->findChild<QChartView*>("chtShiftRejects")->chart()->title().contains("2 shifts"));
    testing::saveScreenshot(view, "shifts-history-both-added");

    // A third shift keeps the two chosen.
    f.countShift(500, 0);
    f.transferData();
    QVERIFY2(reloaded.wait(5000), "the open history did not follow the log");
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(bars(view), pocketsTimes(4));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_ShiftHistory::aLogThatCannotBeWrittenIsToldOnceAndTheShiftsStillChange() {
    ShiftChange f;
    // A folder where the log file should be.
    std::filesystem::create_directories(f.logFile());
    f.prompter.answer(link::Answer::Ok);
    f.countShift(1000, 1);
    f.transferData();
    f.countShift(2000, 2);
    f.transferData();
    QTRY_COMPARE(f.prompter.messages().size(), std::size_t{1});
    QCoreApplication::processEvents();
    const link::Message box = f.prompter.messages().front();
    QCOMPARE(box.title, std::string("VARNOX"));
    QCOMPARE(box.icon, link::Icon::Warning);
    QVERIFY2(box.text.find("The shift log " + f.logFile().string() + " cannot be written") !=
                 std::string::npos,
             box.text.c_str());
    QCOMPARE(f.prompter.messages().size(), std::size_t{1});
    // Both shift changes reached the board.
    QCOMPARE(*f.board.memory().cell("D1200"), 2000);
    QCOMPARE(*f.board.memory().cell("F133"), 0);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_ShiftHistory)
#include "tst_shifthistory.moc"
