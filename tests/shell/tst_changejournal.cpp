// The change journal as the main window keeps it and View > Change Journal shows it.

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "core/Journal.h"
#include "shell/frmChangeJournal.h"
#include "tests/support/MainWindowFixture.h"

using namespace varnox;

namespace {

// Only the time, parameter and result differ between entries; the other three fields are fixed,
// with old value 1 and new value 2.
core::JournalEntry entry(const char* time, const char* parameter, const char* result) {
    return {time, "PMT", parameter, "1", "2", result};
}

// Collects one column's texts from the rows the filter has not hidden, top to bottom, so
// comparisons see what the user sees.
QStringList visibleColumn(const QTableWidget* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row)) texts << table->item(row, column)->text();
    }
    return texts;
}

// The main window keeps its journal in the Support folder under the fixture's folder.
std::filesystem::path journalOf(const testing::MainWindowFixture& f) {
    return core::Journal::fileIn(f.folder.path() / "Support");
}

}  // namespace

class tst_ChangeJournal : public QObject {
    Q_OBJECT

private slots:
    void viewShowsNewestFirstAndFiltersOnAnyColumn();
    void writesOfTheActiveWindowAppearInTheOpenView();
    void aJournalThatCannotBeWrittenIsToldOnceAndTheBoardIsStillWritten();
};

void tst_ChangeJournal::viewShowsNewestFirstAndFiltersOnAnyColumn() {
    const testing::TempFolder folder;
    const auto file = core::Journal::fileIn(folder.path());
    core::Journal journal(file);
    journal.append(entry("2026-12-13T18:00:00+01:00", "B58 leaker reject threshold", "written"));
    journal.append(entry("2026-12-13T18:05:00+01:00", "W1108 rejects, pocket #1", "failed"));
    journal.append(entry("2026-12-13T18:10:00+01:00", "B69 desired good can", "written"));
    // Appends a line in no journal format, so the view must count it as damaged instead of listing
    // it.
    std::ofstream(file, std::ios::app) << "not,a,journal line\r\n";

    shell::frmChangeJournal view(file);
    view.show();
    QCOMPARE(view.windowTitle(), QString("Change Journal"));
    auto* table = view.findChild<QTableWidget*>("grdJournal");
    QVERIFY(table);
    // Entries were appended oldest first, so the view lists them newest first.
    QCOMPARE(visibleColumn(table, 0),
             (QStringList{"2026-12-13T18:10:00+01:00", "2026-12-13T18:05:00+01:00",
                          "2026-12-13T18:00:00+01:00"}));
    const QString status = view.findChild<QLabel*>("lblJournalStatus")->text();
    QVERIFY2(status.contains("3 writes") && status.contains("1 damaged"), qPrintable(status));

    auto* filter = view.findChild<QLineEdit*>("txtJournalFilter");
    // Upper-case FAILED matches the result "failed", so the filter ignores case and also searches
    // the result column.
    QTest::keyClicks(filter, "FAILED");
    QCOMPARE(visibleColumn(table, 2), QStringList{"W1108 rejects, pocket #1"});
    filter->clear();
    QTest::keyClicks(filter, "b");  // B58 and B69 in the parameter column
    QCOMPARE(visibleColumn(table, 2),
             (QStringList{"B69 desired good can", "B58 leaker reject threshold"}));
    filter->clear();
    // With the filter cleared, all three rows show again.
    QCOMPARE(visibleColumn(table, 2).size(), 3);
}

void tst_ChangeJournal::writesOfTheActiveWindowAppearInTheOpenView() {
    testing::MainWindowFixture f;
    // Goes online before writing; the check below confirms the link reports online mode.
    f.find<QAction>("mnuViewOnline")->trigger();
    QVERIFY(f.window->link().OnlineMode);
    f.window->link().RSWrite("W1108", "5");

    f.find<QAction>("mnuViewChangeJournal")->trigger();
    auto* view = f.find<shell::frmChangeJournal>("frmChangeJournal");
    QVERIFY(view && view->isVisible());
    auto* table = view->findChild<QTableWidget*>("grdJournal");
    // The write is recorded under the main display, and the parameter column carries the address
    // followed by its description.
    QCOMPARE(visibleColumn(table, 1), QStringList{"Main Display"});
    QCOMPARE(visibleColumn(table, 2), QStringList{"W1108 Current shift rejects per pocket #1"});

    // The spy is attached before the second write so its reload cannot be missed; wait gives the
    // view up to five seconds to follow the file.
    QSignalSpy reloaded(view, &shell::frmChangeJournal::reloaded);
    f.window->link().RSWrite("W1110", "6");
    QVERIFY2(reloaded.wait(5000), "the open view did not follow the journal");
    // Newest first: the 6 written second sits above the 5.
    QCOMPARE(visibleColumn(table, 4), (QStringList{"6", "5"}));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_ChangeJournal::aJournalThatCannotBeWrittenIsToldOnceAndTheBoardIsStillWritten() {
    testing::MainWindowFixture f;
    // A folder where the journal file should be.
    std::filesystem::create_directories(journalOf(f));
    // A directory now sits at the journal's path, so the file cannot be opened for writing.
    f.find<QAction>("mnuViewOnline")->trigger();
    // The prompter answers the expected warning with OK.
    f.prompter.answer(link::Answer::Ok);

    QCOMPARE(f.window->link().RSWrite("W1108", "5"), link::WriteResult::Written);
    QCOMPARE(f.window->link().RSWrite("W1110", "6"), link::WriteResult::Written);
    // Both writes fail to journal, yet only one message is expected; QTRY_COMPARE waits for it to
    // arrive.
    QTRY_COMPARE(f.prompter.messages().size(), std::size_t{1});
    // Running pending events once more gives any second warning a chance to appear before the
    // count is checked again below.
    QCoreApplication::processEvents();
    const link::Message box = f.prompter.messages().front();
    QCOMPARE(box.title, std::string("VARNOX"));
    QCOMPARE(box.icon, link::Icon::Warning);
    QVERIFY2(box.text.find("cannot be written") != std::string::npos, box.text.c_str());
    QCOMPARE(f.prompter.messages().size(), std::size_t{1});
    // Both cells hold their values, so the failed journal did not stop the writes.
    QCOMPARE(*f.board.memory().cell("W1108"), 5);
    QCOMPARE(*f.board.memory().cell("W1110"), 6);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_ChangeJournal)
#include "tst_changejournal.moc"
