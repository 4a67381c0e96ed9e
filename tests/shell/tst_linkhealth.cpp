// View > Link Health and the status bar's link indicator, against the in-process board and
// its faults.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "shell/LinkHealthIndicator.h"
#include "shell/frmLinkHealth.h"
#include "tests/support/MainWindowFixture.h"

using namespace varnox;
using core::LinkIndicator;

namespace {

// Builds the object name as "lbl" plus the key, so "Exchanges" looks up "lblExchanges". A missing
// label stops the whole run with qFatal instead of failing on a null pointer later.
QString valueShown(const shell::frmLinkHealth* view, const char* key) {
    const auto* label = view->findChild<QLabel*>(QString("lbl") + key);
    if (label == nullptr) qFatal("no value label for %s", key);
    return label->text();
}

}  // namespace

class tst_LinkHealth : public QObject {
    Q_OBJECT

private slots:
    void windowShowsTheCountsLiveAndResetZeroesThem();
    void indicatorIsGreenAmberAndRedAsTheBoardAnswers();
};

// Goes ONLINE and opens the window. Then checks the shown values against the link's own
// statistics, follows one timed refresh, resets the counts, and checks that hiding the window
// stops its timer.
void tst_LinkHealth::windowShowsTheCountsLiveAndResetZeroesThem() {
    testing::MainWindowFixture f;
    f.find<QAction>("mnuViewOnline")->trigger();
    QVERIFY(f.window->link().OnlineMode);
    QVERIFY(f.window->link().readCell("D1100").value);

    f.find<QAction>("mnuViewLinkHealth")->trigger();
    auto* view = f.find<shell::frmLinkHealth>("frmLinkHealth");
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->windowTitle(), QString("Link Health"));
    // A reference to the link's statistics, not a copy, so every later read sees the live counts,
    // including the zeroes after Reset.
    const link::LinkStatistics& counts = f.window->link().statistics();
    QVERIFY(counts.exchanges >= 8);
    QCOMPARE(valueShown(view, "Exchanges"), QString::number(counts.exchanges));
    QCOMPARE(valueShown(view, "BytesReceived"), QString::number(counts.bytesReceived));
    QCOMPARE(valueShown(view, "LinkState"), QString("answers flowing"));
    QVERIFY2(valueShown(view, "WireLimit").startsWith("480 exchanges a second at 9600 baud, 8N1"),
             qPrintable(valueShown(view, "WireLimit")));
    QCOMPARE(valueShown(view, "LastAnswer"), QString("0.0 s ago"));

    // Live: a board read shows at the next refresh.
    const std::uint64_t before = counts.exchanges;
    QVERIFY(f.window->link().readCell("W1108").value);
    // The spy is made after the W1108 read, so the wait below catches a refresh that follows that
    // read.
    QSignalSpy refreshed(view, &shell::frmLinkHealth::refreshed);
    // The main display reads on meanwhile: the count to show is the one of the refresh.
    std::uint64_t countedAtRefresh = 0;
    // Runs on the same signal as the spy. It stores the count as it stood when the labels were
    // filled, because the main display may read again before the wait returns.
    connect(view, &shell::frmLinkHealth::refreshed, this,
            [&] { countedAtRefresh = counts.exchanges; });
    QVERIFY(refreshed.wait(3000));
    // The W1108 read is one exchange. The bound of four more also counts whatever the main display
    // read in the meantime.
    QVERIFY(countedAtRefresh >= before + 4);
    QCOMPARE(valueShown(view, "Exchanges"), QString::number(countedAtRefresh));

    view->findChild<QPushButton*>("cmdReset")->click();
    // Reset zeroes the link's statistics themselves, not only the labels, since counts refers to
    // the link's object.
    QCOMPARE(counts.exchanges, std::uint64_t{0});
    QCOMPARE(valueShown(view, "Exchanges"), QString("0"));
    QCOMPARE(valueShown(view, "Timeouts"), QString("0"));
    QCOMPARE(valueShown(view, "LastAnswer"), QString("none yet"));

    // Hidden, it looks at nothing.
    auto* timer = view->findChild<QTimer*>("tmrLinkHealth");
    // The refresh timer runs while the window is shown and stops on hide, so a hidden window does
    // no work.
    QVERIFY(timer && timer->isActive());
    view->hide();
    QVERIFY(!timer->isActive());
    // The fixture's leftovers text is both the condition and the failure message.
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// Walks the status-bar indicator through Offline, Flowing, Troubled, back to Flowing, then
// NoAnswer. The last state persists after going OFFLINE, and a click on the indicator opens the
// Link Health window.
void tst_LinkHealth::indicatorIsGreenAmberAndRedAsTheBoardAnswers() {
    testing::MainWindowFixture f;
    auto* indicator = f.find<shell::LinkHealthIndicator>("lblLinkHealth");
    QVERIFY(indicator && !indicator->isHidden());
    // A state only counts as shown when the indicator's state matches and its style sheet carries
    // that state's colour. A state change without a restyle therefore fails.
    const auto shows = [&](LinkIndicator expected) {
        return indicator->indicator() == expected &&
               indicator->styleSheet().contains(shell::indicatorColour(expected));
    };
    QVERIFY(shows(LinkIndicator::Offline));

    link::RSComm& link = f.window->link();
    f.find<QAction>("mnuViewOnline")->trigger();
    QVERIFY(shows(LinkIndicator::Flowing));

    // A write whose echo comes back wrong is tried again: amber on the poll's next tick.
    f.board.faults().wrongEchoOn = f.board.bytesReceived() + 3;
    QCOMPARE(link.RSWrite("W1108", "5"), link::WriteResult::Written);
    QVERIFY(link.statistics().retries >= 1);
    // The indicator changes on the poll's tick, not at once, so this retries for up to three
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(shows(LinkIndicator::Troubled), 3000);
    // Moves the fixture clock 61 seconds on. After refresh() the indicator must be green again, so
    // a retry that old no longer makes it amber.
    f.clock.advanceBy(std::chrono::seconds(61));
    indicator->refresh();
    QVERIFY(shows(LinkIndicator::Flowing));

    // The board falls silent and the user gives up: red, and red it stays OFFLINE.
    f.board.faults().silent = true;
    // The scripted Cancel answers the alert raised when the silent board stops answering the read.
    f.prompter.answer(link::Answer::Cancel);
    QVERIFY(!link.readCell("B34").value);
    indicator->refresh();
    QVERIFY(shows(LinkIndicator::NoAnswer));
    // Going OFFLINE does not clear the red state.
    f.find<QAction>("mnuViewOffline")->trigger();
    QVERIFY(shows(LinkIndicator::NoAnswer));

    // Nothing has opened the window yet, so the click on the indicator must be what creates it.
    QVERIFY(!f.find<shell::frmLinkHealth>("frmLinkHealth"));
    QTest::mouseClick(indicator, Qt::LeftButton);
    auto* view = f.find<shell::frmLinkHealth>("frmLinkHealth");
    QVERIFY(view && view->isVisible());
    QCOMPARE(valueShown(view, "LinkState"), QString("no answer from the board"));
    // Three timeouts and one Cancel are expected from the single failed read of B34.
    QCOMPARE(valueShown(view, "Timeouts"), QString("3"));
    QCOMPARE(valueShown(view, "AlertAnswers"), QString("Retry 0, Cancel 1"));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_LinkHealth)
#include "tst_linkhealth.moc"
