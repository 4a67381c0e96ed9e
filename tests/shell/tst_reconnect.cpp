// Losing the board while ONLINE: OFFLINE with the reason, no box for a vanished adapter while
// Edit > Reconnect Automatically is on, and back ONLINE on the watch's next look, the shown
// window checking its cable first.
#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include "../support/MainWindowFixture.h"

using namespace varnox;
using namespace std::chrono_literals;

namespace {

const QString unpluggedAndWatching("OFFLINE - adapter COM1 unplugged; reconnecting");
const link::Message noReplyBox{
    "Cannot Communicate with Target Board.\rVerify RS-232 Cable is Connected Between\r"
    "COMM Port and PROG Port.",
    "WARNING - Communication Error!", link::Icon::Critical, link::Buttons::RetryCancel};

struct ReconnectFixture : testing::MainWindowFixture {
    ReconnectFixture() {
        window->show();
        find<QTimer>("tmrBackgroungUpdate")->setInterval(1);
        action("mnuViewOnline")->trigger();
        // The main display has checked its cable (the first read after the probe) and reads
        // its pass.
        testing::waitForSteps(window.get(), [this] { return board.bytesReceived() > 16; });
    }
    QAction* action(const QString& name) const { return find<QAction>(name); }
    QString mode() const { return find<QLabel>("MODE")->text(); }
    QString status() const { return find<QLabel>("STATUS")->text(); }
    QTimer* watchTimer() const { return find<QTimer>("tmrReconnect"); }

    // The adapter goes; the main display's next read finds it gone.
    bool unpluggedAndNoticed() {
        port.unplug();
        return testing::waitForSteps(window.get(), [this] { return !window->link().OnlineMode; });
    }
    // A second passes and the watch timer ticks once.
    bool nextWatchTick() {
        clock.advanceBy(1s);
        QSignalSpy ticked(watchTimer(), &QTimer::timeout);
        return ticked.wait(5000);
    }
};

}  // namespace

class tst_Reconnect : public QObject {
    Q_OBJECT

private slots:
    void unpluggedAdapterGoesOfflineWithTheReasonAndComesBackOnItsOwn();
    void withTheOptionOffTheNoReplyBoxAsksAndNothingIsWatched();
    void offlineDataStopsTheWatch();
    void aTransferUnderWayFailsWithItsOwnBox();
    void exitWhileWatchingEndsAtOnce();
};

void tst_Reconnect::unpluggedAdapterGoesOfflineWithTheReasonAndComesBackOnItsOwn() {
    ReconnectFixture f;
    QVERIFY(f.action("mnuEditReconnect")->isChecked());
    QVERIFY(!f.watchTimer()->isActive());

    QVERIFY(f.unpluggedAndNoticed());
    STEP_COMPARE_IN(f.window.get(), f.mode(), unpluggedAndWatching);
    STEP_COMPARE_IN(f.window.get(), f.status(),
                    QString("System Message:  Comm Fault with R6800 - adapter COM1 unplugged"));
    QVERIFY2(f.prompter.shown().empty(), f.prompter.unexpectedText().c_str());
    QVERIFY(f.watchTimer()->isActive());
    QVERIFY(f.nextWatchTick());
    QCOMPARE(f.mode(), unpluggedAndWatching);

    // Plugged in again with the cable moved meanwhile: the main display asks for it first.
    f.board.setCable(sim::Cable::Cal);
    f.port.plugIn();
    f.prompter.respond([&f](const link::Message& box) {
        f.board.setCable(sim::Cable::Prog);
        return box.text == "Connect Cable to PROG PORT of R6830" ? link::Answer::Retry
                                                                 : link::Answer::Cancel;
    });
    QVERIFY(f.nextWatchTick());
    QCOMPARE(f.mode(), QString("ONLINE"));
    QVERIFY(!f.watchTimer()->isActive());
    STEP_VERIFY_IN(f.window.get(), f.prompter.scriptDone());
    QCOMPARE(f.prompter.messages().back().text, std::string("Connect Cable to PROG PORT of R6830"));
    STEP_COMPARE_IN(f.window.get(), f.status(), QString("System Message:  All Faults Normal"));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Reconnect::withTheOptionOffTheNoReplyBoxAsksAndNothingIsWatched() {
    ReconnectFixture f;
    f.action("mnuEditReconnect")->trigger();
    QVERIFY(!f.action("mnuEditReconnect")->isChecked());
    f.prompter.answer(link::Answer::Cancel);

    QVERIFY(f.unpluggedAndNoticed());

    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{noReplyBox});
    STEP_COMPARE_IN(f.window.get(), f.mode(), QString("OFFLINE - adapter COM1 unplugged"));
    QVERIFY(!f.watchTimer()->isActive());

    // Turned on again, the program watches for the board it lost.
    f.action("mnuEditReconnect")->trigger();
    QCOMPARE(f.mode(), unpluggedAndWatching);
    f.port.plugIn();
    QVERIFY(f.nextWatchTick());
    QCOMPARE(f.mode(), QString("ONLINE"));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Reconnect::offlineDataStopsTheWatch() {
    ReconnectFixture f;
    QVERIFY(f.unpluggedAndNoticed());
    STEP_COMPARE_IN(f.window.get(), f.mode(), unpluggedAndWatching);

    f.action("mnuViewOffline")->trigger();

    QCOMPARE(f.mode(), QString("OFFLINE"));
    QVERIFY(!f.watchTimer()->isActive());
    QVERIFY(!f.window->connection().watching());
    // The windows still see the failed link; that starts no watch again.
    f.port.plugIn();
    STEP_COMPARE_IN(f.window.get(), f.status(), QString("System Message:  Comm Fault with R6800"));
    QVERIFY(!f.watchTimer()->isActive());
    QCOMPARE(f.mode(), QString("OFFLINE"));
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// No link box comes for the vanished adapter, so the transfer's own box must, and the
// transfer must not count as done.
void tst_Reconnect::aTransferUnderWayFailsWithItsOwnBox() {
    ReconnectFixture f;
    f.board.memory().setCell("B1002", 77);
    f.prompter.answer(link::Answer::Yes);
    f.prompter.answer(link::Answer::Ok);
    f.port.unplugAfter(60);

    f.action("mnuFileUploadData(0)")->trigger();

    const std::vector<link::Message> boxes = f.prompter.messages();
    QCOMPARE(boxes.size(), std::size_t{2});
    QCOMPARE(boxes.back().text,
             std::string("Error Processing Request\r\n\r\nProcess Not Complete"));
    QVERIFY(f.window->statusBar()->currentMessage().isEmpty());
    STEP_COMPARE_IN(f.window.get(), f.mode(), unpluggedAndWatching);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Reconnect::exitWhileWatchingEndsAtOnce() {
    ReconnectFixture f;
    QVERIFY(f.unpluggedAndNoticed());
    STEP_VERIFY_IN(f.window.get(), f.watchTimer()->isActive());
    QSignalSpy ended(f.window.get(), &shell::frmMDIMain::programEnded);

    f.action("mnuFileExit")->trigger();

    QCOMPARE(ended.size(), 1);
    QVERIFY(!f.watchTimer()->isActive());
    QVERIFY(!f.port.isOpen());
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

QTEST_MAIN(tst_Reconnect)
#include "tst_reconnect.moc"
