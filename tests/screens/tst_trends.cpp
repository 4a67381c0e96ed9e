// Window > Trends: cells chosen and sampled while ONLINE beside the main display, pause, the
// hold of a long operation, OFFLINE, alarm markers, zoom and pan, and the exports through the
// file dialogs. With VARNOX_SCREENSHOTS naming a folder it also writes pictures of the window
// plotting the running simulated machine.
#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "screens/trends/frmTrends.h"
#include "sim/Machine.h"

using namespace varnox;
using namespace std::chrono_literals;

namespace {

// Opens the main window and its Trends window, and keeps a pointer to the trend window that the
// helpers below search within.
struct Trends : testing::MainWindowFixture {
    screens::frmTrends* trends = nullptr;

    Trends() {
        window->show();
        // QVERIFY2 returns only from the constructor. The `trends != nullptr` check in the next
        // QVERIFY2 guards the helpers.
        QVERIFY2(QTest::qWaitForWindowExposed(window.get()), "main window not shown");
        find<QAction>("mnuWindowTrends")->trigger();
        trends = window->findChild<screens::frmTrends*>("frmTrends");
        QVERIFY2(trends != nullptr && trends->isVisible(), "no trend window");
    }
    template <typename T = QWidget>
    T* control(const QString& name) const {
        T* found = trends->findChild<T*>(name);
        // A misspelt control name stops the run with its name instead of dereferencing a null
        // pointer.
        if (found == nullptr) qFatal("no control %s", qPrintable(name));
        return found;
    }
    QString status() const { return control<QLabel>("lblTrendStatus")->text(); }
    void goOnline() { find<QAction>("mnuViewOnline")->trigger(); }
    void goOffline() { find<QAction>("mnuViewOffline")->trigger(); }
    QTableWidgetItem* cellItem(int row) const {
        return control<QTableWidget>("grdTrendCells")->item(row, 0);
    }
    // The next passes, each once its interval has passed on the fake clock.
    bool samplePasses(int count, link::Duration interval = 1s) {
        QSignalSpy passes(trends, &screens::frmTrends::passSampled);
        for (int i = 0; i < count; ++i) {
            clock.advanceBy(interval);
            trends->loop().wake();
            // `count <= i` skips the wait when the pass has already arrived, for example during
            // wake(). Otherwise it waits up to 5 s of real time and reports failure.
            if (passes.count() <= i && !passes.wait(5000)) return false;
        }
        return true;
    }
    // Whether a pass came within a few turns of the event loop, the clock moved well past
    // when it was due.
    bool anyPassWithin(link::Duration interval) {
        QSignalSpy passes(trends, &screens::frmTrends::passSampled);
        for (int turn = 0; turn < 5; ++turn) {
            clock.advanceBy(interval);
            trends->loop().wake();
            // Lets queued signals, passSampled among them, reach the spy before the next turn.
            QCoreApplication::processEvents();
        }
        return !passes.isEmpty();
    }
    std::size_t samples(const std::string& key) const {
        const core::TrendSeries* series = trends->record().series(key);
        // A key that has never been sampled counts as 0 samples, not as an error.
        return series ? series->points().size() : 0;
    }
    // Empty when the key has no series or no points, so a test can compare it with an exact value
    // or with "nothing".
    std::optional<double> latest(const std::string& key) const {
        const core::TrendSeries* series = trends->record().series(key);
        if (series == nullptr || series->points().empty()) return std::nullopt;
        return series->points().back().value;
    }
    QChart* chart() const { return control<QChartView>("chtTrends")->chart(); }
    int plottedPoints() const {
        int points = 0;
        for (QAbstractSeries* series : chart()->series()) {
            // Only line series are counted. The alarm bands are area series and add no points.
            if (auto* line = qobject_cast<QLineSeries*>(series)) points += int(line->count());
        }
        return points;
    }
};

bool isPng(const std::filesystem::path& file) {
    const QImage image(QString::fromStdString(file.string()), "PNG");
    // Rejects a file that does not load as PNG, or a picture too small to be the chart.
    return !image.isNull() && image.width() > 200 && image.height() > 100;
}

}  // namespace

class tst_Trends : public QObject {
    Q_OBJECT

private slots:
    // A fixed English (US) locale, so texts such as "10 minutes" and the CSV values compare as
    // written.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void offlineItSaysItIsNotSamplingAndReadsNothing();
    void chosenCellsAreSampledWhileOnline();
    void typedAddressesJoinTheListOrAreRefusedWithABox();
    void pauseAndAHoldStopTheReadsAndOfflineKeepsTheRecord();
    void alarmsOfThePollBecomeMarkersAndBands();
    void wheelDragAndLiveMoveTheTimeShown();
    void exportsTheVisibleDataAndThePictureThroughTheFileDialogs();
    void closedItReadsNothingAndKeepsItsRecord();
    void screenshots();
};

void tst_Trends::offlineItSaysItIsNotSamplingAndReadsNothing() {
    Trends f;
    QCOMPARE(f.status(), QString("OFFLINE: not sampling. The plot shows what was recorded."));
    QVERIFY(!f.trends->loop().running());
    // Ten seconds a turn for five turns: a stopped loop must not sample, even long past its
    // interval.
    QVERIFY(!f.anyPassWithin(10s));
    // Nothing was sent to the board OFFLINE.
    QVERIFY(f.port.wire().empty());
    // Cpm and the PMT average are chosen to begin with, the average on the right axis.
    QCOMPARE(f.cellItem(0)->text(), QString("Machine CPM"));
    QCOMPARE(f.cellItem(0)->checkState(), Qt::Checked);
    QCOMPARE(f.cellItem(1)->checkState(), Qt::Checked);
    // cboTrendAxis(1) belongs to row 1, the PMT average.
    QCOMPARE(f.control<QComboBox>("cboTrendAxis(1)")->currentText(), QString("Right"));
    QCOMPARE(f.cellItem(2)->checkState(), Qt::Unchecked);
    QCOMPARE(f.control<QComboBox>("cboTrendSpan")->currentText(), QString("10 minutes"));
    // The default span of 10 minutes also sets the time range shown.
    QCOMPARE(f.trends->viewTo() - f.trends->viewFrom(), std::chrono::milliseconds(10min));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Trends::chosenCellsAreSampledWhileOnline() {
    Trends f;
    // The test sets W580, B1005 and D1100; the checks then read 600 as "cpm" and 31 as
    // "pmt-average", and the D1100 count is later checked as the rate "good-rate".
    f.board.memory().setCell("W580", 600);
    f.board.memory().setCell("B1005", 31);
    f.board.memory().setCell("D1100", 1000);
    f.goOnline();
    QVERIFY(f.trends->loop().running());
    // Counts only the chosen cells, rows 0 and 1.
    QCOMPARE(f.status(), QString("Sampling 2 cell(s) every 1 s."));
    QVERIFY(f.samplePasses(2));
    QCOMPARE(f.latest("cpm"), std::optional<double>(600));
    QCOMPARE(f.latest("pmt-average"), std::optional<double>(31));

    // The average no longer chosen; the good count's rate chosen: 60 cans in each second.
    f.cellItem(1)->setCheckState(Qt::Unchecked);
    // Row 4 is the good count's rate, which is sampled as "good-rate".
    f.cellItem(4)->setCheckState(Qt::Checked);
    const std::size_t averages = f.samples("pmt-average");
    for (int second = 1; second <= 3; ++second) {
        QVERIFY(f.samplePasses(1));
        // The count rises by 60 between samples, so a true second gives 60 × 60 = 3600 a minute. A
        // second stretched to 1.1 s gives 60 / 1.1 × 60 ≈ 3273.
        f.board.memory().setCell("D1100", 1000 + 60 * second);
    }
    QVERIFY(f.samplePasses(1));
    // Unchecking a row stops its sampling but keeps what was recorded.
    QCOMPARE(f.samples("pmt-average"), averages);
    QVERIFY(f.samples("good-rate") >= 3);
    QVERIFY(f.latest("good-rate").has_value());
    // The main display's reads between two samples take their wire time on the fake clock,
    // so the second between them is a little longer: up to a turn of its exchanges more, a
    // tenth of a second of wire and a little.
    QVERIFY2(*f.latest("good-rate") > 3000 && *f.latest("good-rate") <= 3600,
             qPrintable(QString::number(*f.latest("good-rate"))));
    QCOMPARE(f.status(), QString("Sampling 2 cell(s) every 1 s."));
    QVERIFY(f.plottedPoints() > 0);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Trends::typedAddressesJoinTheListOrAreRefusedWithABox() {
    Trends f;
    f.board.memory().setCell("B8177", 69);
    f.goOnline();
    auto* address = f.control<QLineEdit>("txtTrendAddress");
    // Typed in lower case, and listed as "B8177", which is also the series key.
    QTest::keyClicks(address, "b8177");
    QTest::keyClick(address, Qt::Key_Return);
    const int row = f.control<QTableWidget>("grdTrendCells")->rowCount() - 1;
    QCOMPARE(f.cellItem(row)->text(), QString("B8177"));
    QCOMPARE(f.cellItem(row)->checkState(), Qt::Checked);
    // The box is cleared once the address is taken, ready for the next one.
    QVERIFY(address->text().isEmpty());
    QVERIFY(f.samplePasses(1));
    QCOMPARE(f.latest("B8177"), std::optional<double>(69));

    link::Message refusal;
    // Stands in for the message box: it keeps the message and answers Ok, so the test neither
    // blocks nor shows a box.
    f.prompter.respond([&](const link::Message& message) {
        refusal = message;
        return link::Answer::Ok;
    });
    QTest::keyClicks(address, "X12");
    f.control<QPushButton>("cmdTrendAddCell")->click();
    QCOMPARE(refusal,
             (link::Message{"\"X12\" is not a board address. Type one such as W1234, B8177, "
                            "D1100, F18 or B36.0.",
                            "Trends", link::Icon::Information, link::Buttons::Ok}));
    QCOMPARE(f.control<QTableWidget>("grdTrendCells")->rowCount(), row + 1);
    // A refused address stays in the box so it can be corrected, and no row is added.
    QCOMPARE(address->text(), QString("X12"));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Trends::pauseAndAHoldStopTheReadsAndOfflineKeepsTheRecord() {
    Trends f;
    f.board.memory().setCell("W580", 600);
    f.goOnline();
    QVERIFY(f.samplePasses(2));

    auto* pause = f.control<QPushButton>("cmdTrendPause");
    pause->click();
    // Pause stops the loop itself and does not just drop the samples.
    QVERIFY(!f.trends->loop().running());
    QCOMPARE(f.status(), QString("Paused: not sampling. Press Pause again to go on."));
    std::size_t before = f.samples("cpm");
    QVERIFY(!f.anyPassWithin(10s));
    QCOMPARE(f.samples("cpm"), before);
    pause->click();
    // The second click resumes sampling.
    QVERIFY(f.samplePasses(1));

    {
        // The hold lasts as long as this block. While the board is held the status says Waiting
        // and nothing is sampled.
        const core::Connection::Hold hold = f.window->connection().hold(core::HoldOff::Windows);
        QCOMPARE(f.status(),
                 QString("Waiting: a long operation has the board; sampling goes on after it."));
        before = f.samples("cpm");
        QVERIFY(!f.anyPassWithin(10s));
        QCOMPARE(f.samples("cpm"), before);
    }
    // Leaving the block ends the hold, and sampling goes on without any action from the user.
    QVERIFY(f.samplePasses(1));

    f.goOffline();
    QVERIFY(!f.trends->loop().running());
    QCOMPARE(f.status(), QString("OFFLINE: not sampling. The plot shows what was recorded."));
    before = f.samples("cpm");
    QVERIFY(!f.anyPassWithin(10s));
    QCOMPARE(f.samples("cpm"), before);
    // Going OFFLINE keeps both the record and the plot.
    QVERIFY(f.plottedPoints() > 0);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Trends::alarmsOfThePollBecomeMarkersAndBands() {
    Trends f;
    // The main window's background timer (named as it stands) runs every 1 ms, so F18 changes are
    // noticed on the next turns.
    f.find<QTimer>("tmrBackgroungUpdate")->setInterval(1);
    f.goOnline();
    QVERIFY(f.samplePasses(1));
    const auto areas = [&] {
        int count = 0;
        for (QAbstractSeries* series : f.chart()->series()) {
            count += qobject_cast<QAreaSeries*>(series) != nullptr;
        }
        return count;
    };
    QCOMPARE(areas(), 0);

    f.board.memory().setCell("F18", 1);
    // Setting F18 starts an alarm, which is recorded as the first marker.
    STEP_VERIFY_IN(f.window.get(), f.trends->record().markers().size() == 1);
    QVERIFY(f.samplePasses(1));
    f.board.memory().setCell("F18", 0);
    STEP_VERIFY_IN(f.window.get(), f.trends->record().markers().size() == 2);
    const auto& markers = f.trends->record().markers();
    QCOMPARE(markers[0].alarm, std::string("Timing Signal Fail"));
    QVERIFY(markers[0].started);
    QVERIFY(!markers[1].started);
    // The alarm's end is a second marker, later than its start, and between them one band is
    // drawn.
    QVERIFY(markers[1].time > markers[0].time);
    QCOMPARE(areas(), 1);
}

void tst_Trends::wheelDragAndLiveMoveTheTimeShown() {
    Trends f;
    f.goOnline();
    QVERIFY(f.samplePasses(3));
    auto* view = f.control<QChartView>("chtTrends");
    QVERIFY(f.trends->following());
    const QPoint middle = view->viewport()->rect().center();

    // One notch of the wheel (120 eighths of a degree) zooms 10 minutes to 8 and stops following
    // the live end.
    QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(!f.trends->following());
    const auto zoomed = f.trends->viewTo() - f.trends->viewFrom();
    QCOMPARE(zoomed, std::chrono::milliseconds(8min));

    // A drag with the right button shows earlier times.
    const core::TrendTime before = f.trends->viewFrom();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, middle);
    // Sent directly so that the move carries the held right button in its buttons. A 100 px drag
    // to the right shows earlier times and keeps the span.
    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(100, 0)),
                     QPointF(view->viewport()->mapToGlobal(middle + QPoint(100, 0))), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, middle + QPoint(100, 0));
    QVERIFY(f.trends->viewFrom() < before);
    QCOMPARE(f.trends->viewTo() - f.trends->viewFrom(), zoomed);

    // A stretch marked with the left button fills the plot.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle - QPoint(50, 0));
    QMouseEvent drag(QEvent::MouseMove, QPointF(middle + QPoint(50, 0)),
                     QPointF(view->viewport()->mapToGlobal(middle + QPoint(50, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drag);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, middle + QPoint(50, 0));
    // The marked 100 px stretch becomes the whole plot, so the span shrinks by more than half.
    QVERIFY(f.trends->viewTo() - f.trends->viewFrom() < zoomed / 2);

    f.control<QPushButton>("cmdTrendLive")->click();
    QVERIFY(f.trends->following());
    // Live restores following and the default 10-minute span, and a new span choice applies at
    // once.
    QCOMPARE(f.trends->viewTo() - f.trends->viewFrom(), std::chrono::milliseconds(10min));
    f.control<QComboBox>("cboTrendSpan")->setCurrentText("1 hour");
    QCOMPARE(f.trends->viewTo() - f.trends->viewFrom(), std::chrono::milliseconds(1h));
}

void tst_Trends::exportsTheVisibleDataAndThePictureThroughTheFileDialogs() {
    Trends f;
    f.board.memory().setCell("W580", 600);
    f.board.memory().setCell("B1005", 31);
    f.goOnline();
    QVERIFY(f.samplePasses(3));
    f.goOffline();

    const auto csv = f.folder.path() / "run.csv";
    // The fake dialog answers the next file request with this path.
    f.dialogs.choose(csv);
    f.control<QPushButton>("cmdTrendExportCsv")->click();
    QCOMPARE(f.dialogs.requests().back().title, std::string("Export Trend Data"));
    QCOMPARE(f.dialogs.requests().back().kind, widgets::FileDialogRequest::Kind::Save);
    const std::string text = testing::readFile(csv);
    // The header must begin the file: a time column, one column per chosen cell, then alarms.
    QVERIFY2(text.rfind("time,Machine CPM (cans/min),PMT average (counts),alarms\n", 0) == 0,
             text.c_str());
    const auto lines = std::count(text.begin(), text.end(), '\n');
    // One header line plus one line per sample taken.
    QCOMPARE(lines, 1 + std::ptrdiff_t(f.samples("cpm")));
    // A sample's line: a time ending in Z, 600 and 31, and an empty alarms field.
    QVERIFY2(text.find("Z,600,31,\n") != std::string::npos, text.c_str());

    // Zoomed to a part, the export holds that part only.
    f.control<QComboBox>("cboTrendSpan")->setCurrentText("1 minute");
    // Eleven steps of a tenth to the left: a minute that ends before the first sample.
    auto* view = f.control<QChartView>("chtTrends");
    // Each Left step moves a tenth of the span, so 11 steps of 6 s move a 1-minute view back 66 s,
    // before the first sample.
    for (int step = 0; step < 11; ++step) QTest::keyClick(view, Qt::Key_Left);
    const auto earlier = f.folder.path() / "earlier.csv";
    f.dialogs.choose(earlier);
    f.control<QPushButton>("cmdTrendExportCsv")->click();
    QCOMPARE(testing::readFile(earlier),
             std::string("time,Machine CPM (cans/min),PMT average (counts),alarms\n"));

    const auto png = f.folder.path() / "run.png";
    f.dialogs.choose(png);
    f.control<QPushButton>("cmdTrendExportPng")->click();
    QCOMPARE(f.dialogs.requests().back().title, std::string("Save Trend Picture"));
    QVERIFY(isPng(png));

    // A cancelled dialog must write nothing and leave nothing behind.
    f.dialogs.cancel();
    f.control<QPushButton>("cmdTrendExportPng")->click();
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Trends::closedItReadsNothingAndKeepsItsRecord() {
    Trends f;
    f.goOnline();
    QVERIFY(f.samplePasses(2));
    const std::size_t kept = f.samples("cpm");
    // Closing stops the loop. The wire is cleared so the checks that follow see only what is sent
    // after the close.
    f.trends->close();
    QVERIFY(!f.trends->loop().running());
    f.port.clearWire();
    QVERIFY(!f.anyPassWithin(10s));

    f.find<QAction>("mnuWindowTrends")->trigger();
    // The menu shows the same window again instead of making a second one, with its record kept:
    // one sample more than before.
    QCOMPARE(f.window->findChildren<screens::frmTrends*>().size(), qsizetype(1));
    QVERIFY(f.trends->loop().running());
    QVERIFY(f.samplePasses(1));
    QCOMPARE(f.samples("cpm"), kept + 1);
}

// Pictures of the window for the documentation: the running machine plotted while its speed
// and gain change, a timing alarm between, the view zoomed, and OFFLINE.
void tst_Trends::screenshots() {
    const QString folder = qEnvironmentVariable("VARNOX_SCREENSHOTS");
    // Pictures are written only when the environment variable names a folder.
    if (folder.isEmpty()) QSKIP("VARNOX_SCREENSHOTS names no folder");
    Trends f;
    f.trends->resize(1200, 660);
    sim::Machine machine(f.board, f.clock);
    f.board.memory().setCell("B53", 234);
    f.board.memory().setCell("W1000", 1101);
    f.board.memory().setCell("B1004", 75);
    machine.start();
    // The fixture's cell writes and the machine set the pictured values, and row 2 adds a third
    // series.
    f.cellItem(2)->setCheckState(Qt::Checked);  // the applied gain, on the right
    // A 1 ms background poll, so the alarm on F18 is marked in the second it is set.
    f.find<QTimer>("tmrBackgroungUpdate")->setInterval(1);
    f.goOnline();
    // A schedule over the run's seconds: speed changes at 120 and 380, F75 and F76 written every
    // other second in two stretches, and F18 set from 300 to 330.
    const auto second = [&](int at) {
        if (at == 120) machine.setSpeed(900);
        if (at >= 200 && at < 212 && at % 2 == 0) f.window->link().RSWrite("F75", "1");
        if (at == 300) f.board.memory().setCell("F18", 1);
        if (at == 330) f.board.memory().setCell("F18", 0);
        if (at == 380) machine.setSpeed(450);
        if (at >= 460 && at < 490 && at % 2 == 0) f.window->link().RSWrite("F76", "1");
    };
    // 600 one-second passes fill the default 10-minute span.
    for (int at = 0; at < 600; ++at) {
        second(at);
        QVERIFY(f.samplePasses(1));
        // Waits for each alarm edge to be marked before going on, so the band falls on its own
        // seconds.
        if (at == 301 || at == 331) {
            STEP_VERIFY_IN(f.window.get(),
                           f.trends->record().markers().size() == std::size_t(at == 301 ? 1 : 2));
        }
    }
    const auto save = [&](const char* name) {
        const QString path = folder + "/" + name;
        QVERIFY2(f.trends->grab().save(path, "PNG"), qPrintable(path));
    };
    save("trends-live.png");

    auto* view = f.control<QChartView>("chtTrends");
    const QRect plot =
        view->mapFromScene(view->chart()->mapToScene(view->chart()->plotArea())).boundingRect();
    const int left = plot.left() + plot.width() * 45 / 100;
    const int right = plot.left() + plot.width() * 62 / 100;
    // Marks the stretch from 45% to 62% of the plot's width for the zoomed picture.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(left, plot.center().y()));
    QMouseEvent drag(QEvent::MouseMove, QPointF(right, plot.center().y()),
                     QPointF(view->viewport()->mapToGlobal(QPoint(right, plot.center().y()))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drag);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(right, plot.center().y()));
    save("trends-zoomed.png");

    f.control<QPushButton>("cmdTrendLive")->click();
    // Live first, then OFFLINE, so the last picture shows the whole run as recorded.
    f.goOffline();
    save("trends-offline.png");
}

QTEST_MAIN(tst_Trends)
#include "tst_trends.moc"
