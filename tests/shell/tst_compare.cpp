// File > Compare with Board: the menu item's enablement, the table and its filter, Apply and
// Cancel.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "core/Journal.h"
#include "core/SetupRecord.h"
#include "shell/frmCompare.h"
#include "widgets/ServiceLoop.h"

using namespace varnox;

namespace {

// Fills the board's memory from the working set-up, so a compare finds no differences until a test
// changes a cell.
struct CompareFixture : testing::MainWindowFixture {
    CompareFixture() {
        window->show();
        // The board holds what the working set-up holds.
        const core::SetupRecord& setup = window->state().CurrentSetup();
        // The bound is inclusive: rows 0 through LastParam each get a cell.
        for (int row = 0; row <= core::LastParam; ++row) {
            board.memory().setCell(core::parameterAddress(row), setup.ParamValue[row]);
        }
    }
    QAction* action(const QString& name) const { return find<QAction>(name); }

    // Goes online first, since the compare item is enabled only online, then returns the compare
    // window or null if none was created.
    shell::frmCompare* openCompare() {
        action("mnuViewOnline")->trigger();
        action("mnuFileCompare")->trigger();
        return window->findChild<shell::frmCompare*>();
    }

    // Returns a key's row index in the last comparison, or -1 if absent; combo box object names
    // are built from this index.
    static int rowOf(shell::frmCompare* w, const std::string& key) {
        const auto& rows = w->comparison().rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].key == key) return static_cast<int>(i);
        }
        return -1;
    }

    // The parameters of the rows the table shows.
    static QStringList shownRows(shell::frmCompare* w) {
        auto* table = w->findChild<QTableWidget*>("tblCompare");
        QStringList names;
        for (int i = 0; i < table->rowCount(); ++i) {
            // Hidden rows are skipped so the list follows the differences-only filter; each entry
            // reads "parameter | status".
            if (!table->isRowHidden(i)) {
                names << table->item(i, shell::frmCompare::ParameterColumn)->text() + " | " +
                             table->item(i, shell::frmCompare::StatusColumn)->text();
            }
        }
        return names;
    }

    // Picks an action by its visible text; a failing QVERIFY here fails the test and returns from
    // this helper only.
    static void choose(shell::frmCompare* w, const std::string& key, const QString& action) {
        auto* combo = w->findChild<QComboBox*>(QString("cboAction(%1)").arg(rowOf(w, key)));
        QVERIFY(combo != nullptr);
        const int index = combo->findText(action);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
    }
};

}  // namespace

class tst_Compare : public QObject {
    Q_OBJECT

private slots:
    // Fixes the default locale to US English so texts in the window do not depend on the machine's
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void theMenuItemIsThereOnlyOnline();
    void twoChangedCellsAreShownThenWrittenAndTaken();
    void cancelStopsTheReadingWithThePollAndLoopsHeld();
};

void tst_Compare::theMenuItemIsThereOnlyOnline() {
    CompareFixture f;
    QAction* compare = f.action("mnuFileCompare");
    QCOMPARE(compare->text(), QString("Compare with Board..."));
    // Offline at start the item is disabled, and it follows each switch between online and
    // offline.
    QVERIFY(!compare->isEnabled());
    f.action("mnuViewOnline")->trigger();
    QVERIFY(compare->isEnabled());
    f.action("mnuViewOffline")->trigger();
    QVERIFY(!compare->isEnabled());
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Compare::twoChangedCellsAreShownThenWrittenAndTaken() {
    CompareFixture f;
    // Two cells now differ from the set-up: W1108 holds 17 and B4050 holds 9.
    f.board.memory().setCell("W1108", 17);
    f.board.memory().setCell("B4050", 9);
    shell::frmCompare* w = f.openCompare();
    QVERIFY(w != nullptr);
    QCOMPARE(w->windowTitle(), QString("Compare with Board"));
    QSignalSpy finished(w, &shell::frmCompare::compareFinished);

    QTest::mouseClick(w->findChild<QPushButton*>("cmdCompare"), Qt::LeftButton);

    // The count is checked without waiting, so the compare has finished within the click.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(CompareFixture::shownRows(w),
             (QStringList{"Current shift rejects per pocket #1 | differs",
                          "Destination PLC node number | differs"}));
    w->findChild<QCheckBox*>("chkDifferencesOnly")->setChecked(false);
    // Unchecking Differences only shows all 48 rows, equal ones included.
    QCOMPARE(CompareFixture::shownRows(w).size(), 48);
    w->findChild<QCheckBox*>("chkDifferencesOnly")->setChecked(true);

    // B4050 goes from the set-up to the board, and W1108's board value goes into the set-up.
    CompareFixture::choose(w, "B4050", "Write to Board");
    CompareFixture::choose(w, "W1108", "Take into Set-up");
    QTest::mouseClick(w->findChild<QPushButton*>("cmdApply"), Qt::LeftButton);

    QCOMPARE(finished.count(), 2);
    // The set-up held 1 for B4050, now on the board; the journal records it as old 9, new 1.
    QCOMPARE(f.board.memory().cell("B4050"), std::optional<std::int64_t>(1));
    // The write is journalled as the compare window's, replacing the value compared.
    const auto journal =
        core::readJournal(core::Journal::fileIn(f.folder.path() / "Support")).entries;
    QCOMPARE(journal.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(journal[0].source), QString("Compare with Board"));
    QCOMPARE(journal[0].parameter, std::string("B4050 Destination PLC node number"));
    QCOMPARE(journal[0].oldValue, std::string("9"));
    QCOMPARE(journal[0].newValue, std::string("1"));
    // Index 14 is expected to hold W1108, now the board's 17, which also marks the document
    // modified.
    QCOMPARE(f.window->state().CurrentSetup().ParamValue[14], 17);
    QVERIFY(f.window->state().document().isModified());
    // Apply ran the compare again (the second finished signal) and every row is equal, so the
    // differences-only table is empty.
    QCOMPARE(CompareFixture::shownRows(w), QStringList{});
    QCOMPARE(w->findChild<QLabel*>("lblStatus")->text(), QString("All 48 rows are equal."));
    QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    // Close deletes the window, which QTRY_VERIFY waits for.
    QTRY_VERIFY(f.window->findChild<shell::frmCompare*>() == nullptr);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// The shown window's loop and the poll wait while the board is read; Cancel stops the
// reading at the next row and they go on.
void tst_Compare::cancelStopsTheReadingWithThePollAndLoopsHeld() {
    CompareFixture f;
    shell::frmCompare* w = f.openCompare();
    QVERIFY(w != nullptr);
    auto* poll = f.window->findChild<QTimer*>("tmrBackgroungUpdate");
    auto* loop = f.window->childWindow()->findChild<widgets::ServiceLoop*>();
    QVERIFY(loop != nullptr);
    QSignalSpy steps(loop, &widgets::ServiceLoop::stepFinished);
    const int stepsBefore = steps.count();
    int reads = 0;
    bool pollRan = false;
    // Called once per board read: it processes events so the poll and loop could run, notes
    // whether the poll timer was active, and clicks Cancel on the tenth read.
    f.events.hook = [&] {
        QCoreApplication::processEvents();
        pollRan = pollRan || poll->isActive();
        if (++reads == 10)
            QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    };

    QTest::mouseClick(w->findChild<QPushButton*>("cmdCompare"), Qt::LeftButton);

    // Cancel stops before all 48 rows, and the status gives how many rows were read.
    QCOMPARE(w->comparison().outcome, core::ComparisonOutcome::Cancelled);
    QCOMPARE(w->findChild<QLabel*>("lblStatus")->text(),
             QString("Compare cancelled after %1 rows.").arg(w->comparison().rows.size()));
    QVERIFY(w->comparison().rows.size() < 48);
    // Neither was the poll timer active nor did the loop finish a step while the board was read.
    QVERIFY(!pollRan);
    QCOMPARE(steps.count(), stepsBefore);
    f.events.hook = nullptr;
    // After reading ends the poll timer is active again and the loop finishes a step within the
    // spy's default wait.
    QVERIFY(poll->isActive());
    QVERIFY(steps.wait());
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_Compare)
#include "tst_compare.moc"
