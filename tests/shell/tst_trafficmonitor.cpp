// View > Traffic Monitor over the main display running against the in-process board: decoded
// reads and writes, the filter by kind, Pause, Clear, Find and Save.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <fstream>
#include <regex>

#include "core/FileAccess.h"
#include "shell/frmTrafficMonitor.h"
#include "tests/support/MainWindowFixture.h"

using namespace varnox;

namespace {

// Column indices in the monitor's table model. The kind column holds names such as "memory read"
// and "mode select". The text column holds the decoded transaction, which showsText matches whole.
constexpr int kindColumn = 1;
constexpr int textColumn = 2;
// D1100 is preset to 123456, which splits as 12 x 10000 + 3456. The low word 3456 (0x0D80) lands
// in B1100 and B1101 as 128 and 13. The high word 12 lands in B1102 and B1103 as 12 and 0, low
// byte first.
const QString doubleWordRead =
    "D1100 -> 123456 (12 x 10000 + 3456; B1100 -> 128, B1101 -> 13, B1102 -> 12, B1103 -> 0)";

// Reads the display text of one column from every model row, top to bottom; an empty model gives
// an empty list. Rows hidden by the kind filter are not in the model, as the filter test shows.
QStringList column(const QTableView* table, int column) {
    QStringList texts;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

// Joins every cell of one row with two blanks, so a whole row can be compared as one string, as
// the pause check does with the last row.
QString rowText(const QTableView* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        cells << table->model()->index(row, c).data().toString();
    }
    return cells.join("  ");
}

// Per-test fixture: presets two cells whose decoded text the tests expect, shows the main window
// and opens the monitor from the View menu. Only then does it go online, so the monitor is already
// listening when the port opens and its first row is "port opened".
struct Monitor : testing::MainWindowFixture {
    shell::frmTrafficMonitor* monitor = nullptr;
    QTableView* table = nullptr;

    Monitor() {
        // 600 is 0x0258, so the word read decodes as B580 -> 88 and B581 -> 2.
        board.memory().setCell("W580", 600);
        board.memory().setCell("D1100", 123456);
        window->show();
        QVERIFY2(QTest::qWaitForWindowExposed(window.get()), "main window not shown");
        find<QAction>("mnuViewTrafficMonitor")->trigger();
        monitor = window->findChild<shell::frmTrafficMonitor*>("frmTrafficMonitor");
        QVERIFY(monitor && monitor->isVisible());
        // The table is looked up by object name. It stays null if no child has that name, and
        // every later check dereferences it.
        table = monitor->findChild<QTableView*>("grdTraffic");
        find<QAction>("mnuViewOnline")->trigger();
        // Going online starts the main display's reads, which are the traffic the tests wait for.
        QVERIFY(window->link().OnlineMode);
    }

    // Finds a monitor child by type and object name; gives null when none matches.
    template <typename T>
    T* control(const QString& name) const {
        return monitor->findChild<T*>(name);
    }

    // Lets the main display run until the monitor's table shows what `condition` wants.
    bool shows(const std::function<bool()>& condition, int timeoutMs = 10000) {
        // Checks the condition between waits of at most 1 s for the monitor's caughtUp signal.
        // Waiting on the spy runs the event loop, so the display keeps talking to the board and
        // the monitor keeps refreshing. The spy is made after each check, so a signal sent in
        // between is missed, but the 1 s bound still brings the next check. The timeout is tested
        // only between waits, so with the default 10000 ms a false result comes after roughly 10
        // to 11 s.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition()) {
            if (elapsed.elapsed() > timeoutMs) return false;
            QSignalSpy caughtUp(monitor, &shell::frmTrafficMonitor::caughtUp);
            caughtUp.wait(1000);
        }
        return true;
    }
    bool showsText(const QString& text) {
        // QStringList::contains compares whole strings, so text must equal a cell's entire text,
        // not a part of it.
        return shows([&] { return column(table, textColumn).contains(text); });
    }
};

}  // namespace

// Each private slot is one test, run in declaration order by QTEST_MAIN, and each builds its own
// Monitor fixture.
class tst_TrafficMonitor : public QObject {
    Q_OBJECT

private slots:
    void decodedReadsAndWritesAppearWhileTheMainDisplayRuns();
    void filterPauseFindAndClear();
    void saveWritesTheRowsShown();
    void closingTheMonitorLeavesTheLinkRunning();
};

void tst_TrafficMonitor::decodedReadsAndWritesAppearWhileTheMainDisplayRuns() {
    Monitor f;
    QVERIFY2(f.showsText("W580 -> 600 (B580 -> 88, B581 -> 2)"), "no decoded word read shown");
    QVERIFY(f.showsText(doubleWordRead));
    QVERIFY(f.showsText("mode 1 (memory read)"));
    // The first row is the port opening, recorded because the fixture opened the monitor before
    // going online.
    QCOMPARE(column(f.table, textColumn).first(), QString("port opened"));
    // A write between two steps of the display's loop.
    f.window->link().RSWrite("W1108", "1234");
    // 1234 is 0x04D2, written low byte first as 210 and then 4; a write uses <- where a read uses
    // ->.
    QVERIFY(f.showsText("W1108 <- 1234 (B1108 <- 210, B1109 <- 4)"));

    // The chosen transaction's bytes with their times.
    const int row = static_cast<int>(column(f.table, textColumn).indexOf(doubleWordRead));
    // Making a row current fills the bytes pane with that transaction's bytes.
    f.table->setCurrentIndex(f.table->model()->index(row, textColumn));
    const QString bytes = f.control<QPlainTextEdit>("txtTrafficBytes")->toPlainText();
    // Each byte line is a time to the millisecond, two blanks, a direction arrow and two blanks
    // before the hex byte. Here a line with -> 04 is followed at once by one with <- 04.
    QVERIFY2(std::regex_search(bytes.toStdString(),
                               std::regex(R"(\d\d:\d\d:\d\d\.\d{3}  ->  04\n.*  <-  04\n)")),
             qPrintable(bytes));
    QCOMPARE(bytes.count('\n'), 1 + 16);

    // Runs only when VARNOX_SCREENS names a folder. It selects the write row, centres it, sizes
    // the monitor to 1100 x 640 and saves monitor.png there.
    if (const QString folder = qEnvironmentVariable("VARNOX_SCREENS"); !folder.isEmpty()) {
        // The write among the display's reads, its bytes below.
        const int writeRow = static_cast<int>(
            column(f.table, textColumn).indexOf("W1108 <- 1234 (B1108 <- 210, B1109 <- 4)"));
        f.table->setCurrentIndex(f.table->model()->index(writeRow, textColumn));
        f.table->scrollTo(f.table->currentIndex(), QAbstractItemView::PositionAtCenter);
        f.monitor->resize(1100, 640);
        QVERIFY(f.monitor->grab().save(folder + "/monitor.png"));
    }
    // leftovers() returns a text from the fixture; the test passes only when it is empty, and
    // prints it otherwise.
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_TrafficMonitor::filterPauseFindAndClear() {
    Monitor f;
    // Waits for a memory read before filtering, so there is at least one such row to hide.
    QVERIFY(f.showsText(doubleWordRead));

    // Kind checkbox 2 is the memory-read one; its label carries & before R as the keyboard
    // mnemonic.
    auto* memoryReads = f.control<QCheckBox>("chkTrafficKind(2)");
    QCOMPARE(memoryReads->text(), QString("Memory &Read"));
    // Unchecking hides the memory-read rows at once, with no wait, while mode-select rows stay.
    // Checking again brings the recorded rows back, so the filter works on what was recorded, not
    // only on new rows.
    memoryReads->click();
    QVERIFY(!column(f.table, kindColumn).contains("memory read"));
    QVERIFY(column(f.table, kindColumn).contains("mode select"));
    memoryReads->click();
    QVERIFY(column(f.table, kindColumn).contains("memory read"));

    // Paused, the table stands still while the recording goes on.
    auto* pause = f.control<QPushButton>("cmdPause");
    pause->click();
    const int lastRow = f.table->model()->rowCount() - 1;
    const QString last = rowText(f.table, lastRow);
    // nextNumber is read at the pause and must grow by more than 50, showing that recording went
    // on.
    const std::uint64_t recorded = f.monitor->ring().nextNumber();
    QVERIFY(f.shows([&] { return f.monitor->ring().nextNumber() > recorded + 50; }));
    QSignalSpy caughtUp(f.monitor, &shell::frmTrafficMonitor::caughtUp);
    // One more caughtUp after those 50 transactions gives the monitor a refresh that would have
    // added rows had the pause not held them.
    QVERIFY(caughtUp.wait(2000));
    // No row is added; the in-process board is fast enough that the ring may meanwhile have
    // dropped the oldest rows, even all of them, but never shows a newer one.
    const int rowsNow = f.table->model()->rowCount();
    QVERIFY(rowsNow <= lastRow + 1);
    // The last visible row must be the same one. The count may shrink as the ring drops old rows,
    // and at zero rows there is nothing to compare.
    if (rowsNow > 0) QCOMPARE(rowText(f.table, rowsNow - 1), last);
    QVERIFY(f.control<QLabel>("lblTrafficStatus")->text().contains("Paused:"));
    pause->click();
    // After the second click the table takes new rows again and its last row changes.
    QVERIFY(f.shows([&] { return rowText(f.table, f.table->model()->rowCount() - 1) != last; }));

    auto* findText = f.control<QLineEdit>("txtFind");
    // Lower-case "d1100" still finds "D1100 -> ...", so Find matches without regard to case, and
    // the match becomes the current index.
    QTest::keyClicks(findText, "d1100");
    f.control<QPushButton>("cmdFindNext")->click();
    const QModelIndex found = f.table->currentIndex();
    QVERIFY(found.data().toString().startsWith("D1100 -> "));
    f.control<QPushButton>("cmdFindNext")->click();
    // A second Find Next moves to a later matching row, and Find Previous goes back to the first
    // one found.
    QVERIFY(f.table->currentIndex().row() > found.row());
    QVERIFY(f.table->currentIndex().data().toString().startsWith("D1100 -> "));
    f.control<QPushButton>("cmdFindPrevious")->click();
    QCOMPARE(f.table->currentIndex().row(), found.row());
    // setText replaces what keyClicks typed. B65000 matches no row, and the status label says so.
    findText->setText("B65000");
    f.control<QPushButton>("cmdFindNext")->click();
    QVERIFY(f.control<QLabel>("lblTrafficStatus")->text().contains("is not in"));

    // Clear empties both the table and the ring behind it. Recording goes on, so the read shows
    // again.
    f.control<QPushButton>("cmdClear")->click();
    QCOMPARE(f.table->model()->rowCount(), 0);
    QVERIFY(f.monitor->ring().empty());
    QVERIFY(f.showsText(doubleWordRead));  // the recording goes on after a clear
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_TrafficMonitor::saveWritesTheRowsShown() {
    Monitor f;
    QVERIFY(f.showsText(doubleWordRead));
    // Kind checkbox 1 hides mode selects, and the saved file must follow this filter.
    f.control<QCheckBox>("chkTrafficKind(1)")->click();  // no mode selects
    // Paused so the rows cannot change between taking their texts and saving.
    f.control<QPushButton>("cmdPause")->click();
    const QStringList texts = column(f.table, textColumn);
    const auto file = f.folder.path() / "traffic.txt";
    // Queues the path that the fixture's file dialog will give to the next request.
    f.dialogs.choose(file);

    f.control<QPushButton>("cmdSave")->click();

    QCOMPARE(f.dialogs.requests().back().title, std::string("Save Traffic"));
    std::ifstream saved(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(saved, line);) lines.push_back(line);
    // One line per row shown, in table order: line i holds row i's text.
    QCOMPARE(lines.size(), static_cast<std::size_t>(texts.size()));
    // Each line is a time to the millisecond, two blanks, the kind padded to 12 characters, two
    // blanks, then the text and more.
    const std::regex shape(R"(\d\d:\d\d:\d\d\.\d{3}  [a-z ]{12}  .+)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QVERIFY2(std::regex_match(lines[i], shape), lines[i].c_str());
        QVERIFY2(lines[i].find(texts[int(i)].toStdString()) != std::string::npos, lines[i].c_str());
        QVERIFY2(lines[i].find("mode select") == std::string::npos, lines[i].c_str());
    }
    const std::string all = testing::readFile(file);
    // "memory read" is 11 characters, padded to 12 and followed by two blanks, hence three blanks
    // before the text. After two more blanks come the transaction's bytes, each joined to its
    // direction arrow with no space.
    QVERIFY(all.find("  memory read   " + doubleWordRead.toStdString() + "  ->04 <-04 ->4C <-80") !=
            std::string::npos);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// The monitor stops listening when it closes; the link goes on without it.
void tst_TrafficMonitor::closingTheMonitorLeavesTheLinkRunning() {
    Monitor f;
    QVERIFY(f.showsText(doubleWordRead));
    // Closing deletes the monitor window; QTRY_VERIFY polls until findChild no longer finds it.
    f.control<QPushButton>("cmdClose")->click();
    QTRY_VERIFY(f.window->findChild<shell::frmTrafficMonitor*>("frmTrafficMonitor") == nullptr);
    // The board must receive more than 1000 further bytes while the main window's steps run, so
    // the link went on with no monitor attached.
    const auto received = f.board.bytesReceived();
    QVERIFY(testing::waitForSteps(f.window.get(),
                                  [&] { return f.board.bytesReceived() > received + 1000; }));
    QVERIFY(f.window->link().OnlineMode);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_TrafficMonitor)
#include "tst_trafficmonitor.moc"
