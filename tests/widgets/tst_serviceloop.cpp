// The step machine behind every live window's refresh.
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "../support/MainWindowFixture.h"
#include "screens/LiveWindow.h"
#include "widgets/ServiceLoop.h"

using namespace varnox;
using Pace = widgets::ServiceLoop::Pace;

namespace {

// Runs the event loop until `done` holds or a generous deadline passes.
void spinUntil(const std::function<bool()>& done) {
    QTRY_VERIFY_WITH_TIMEOUT(done(), 10000);
}

// Lets the events queued so far run, several rounds, without waiting for time to pass.
void drainEvents() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// A live window whose step opens a message box: while the box is open the window is closed
// from inside the box's own event loop, as a timer or a nested command could.
class BoxingWindow : public screens::LiveWindow {
public:
    BoxingWindow(shell::ShellContext& context, int& steps)
        : LiveWindow(context, "frmTest", "Test", nullptr), m_steps(steps) {}

protected:
    void activate() override {}
    Pace serviceStep() override {
        ++m_steps;
        m_context.prompter.ask({"step", "VARNOX", link::Icon::Information, link::Buttons::Ok});
        // The window must still be here, whatever happened while the box was open.
        setWindowTitle("after the box");
        return Pace::Continue;
    }

private:
    int& m_steps;
};

}  // namespace

class tst_ServiceLoop : public QObject {
    Q_OBJECT

private slots:
    void stepsFollowEachOtherOnlineAndRestOffline();
    void aStepNeverReentersItselfThroughANestedEventLoop();
    void stopEndsTheStepsEvenFromInsideAStep();
    void stepsWaitWhileAnotherBoardOperationShowsItsBox();
    void windowClosedDuringItsStepsBoxGoesOnlyAfterTheStep();
    void wakeEndsTheRestEvenWhenItComesDuringAStep();
    void aTurnTakesReadsUntilAFewExchangesAndOneIdleStep();
};

void tst_ServiceLoop::stepsFollowEachOtherOnlineAndRestOffline() {
    testing::MainWindowFixture f;
    int steps = 0;
    Pace pace = Pace::Continue;
    widgets::ServiceLoop loop(f.window->link(), [&] {
        ++steps;
        return pace;
    });
    loop.setRestInterval(60 * 60 * 1000);
    loop.start();
    spinUntil([&] { return steps >= 20; });
    pace = Pace::Rest;
    const int resting = steps + 1;
    spinUntil([&] { return steps == resting; });
    drainEvents();
    QCOMPARE(steps, resting);  // an hour's rest: nothing more runs
    loop.stop();
}

void tst_ServiceLoop::aStepNeverReentersItselfThroughANestedEventLoop() {
    testing::MainWindowFixture f;
    int depth = 0;
    int deepest = 0;
    int steps = 0;
    widgets::ServiceLoop loop(f.window->link(), [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++steps == 1) {
            // A message box's own event loop, during which timers keep firing.
            QEventLoop nested;
            int spins = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (++spins == 50) nested.quit();
            });
            ticker.start(0);
            nested.exec();
        }
        --depth;
        return Pace::Continue;
    });
    loop.start();
    spinUntil([&] { return steps >= 5; });
    loop.stop();
    QCOMPARE(deepest, 1);
}

void tst_ServiceLoop::stopEndsTheStepsEvenFromInsideAStep() {
    testing::MainWindowFixture f;
    int steps = 0;
    widgets::ServiceLoop* loopPtr = nullptr;
    widgets::ServiceLoop loop(f.window->link(), [&] {
        if (++steps == 3) loopPtr->stop();
        return Pace::Continue;
    });
    loopPtr = &loop;
    loop.start();
    spinUntil([&] { return steps == 3; });
    drainEvents();
    QCOMPARE(steps, 3);
    QVERIFY(!loop.running());
}

void tst_ServiceLoop::stepsWaitWhileAnotherBoardOperationShowsItsBox() {
    testing::MainWindowFixture f;
    f.window->findChild<QAction*>("mnuViewOnline")->trigger();
    int steps = 0;
    widgets::ServiceLoop loop(f.window->link(), [&] {
        ++steps;
        return Pace::Continue;
    });
    loop.setRestInterval(0);  // the skipped step is retried as often as events allow
    f.board.faults().silent = true;
    int stepsDuringBox = -1;
    f.prompter.respond([&](const link::Message&) {
        const int before = steps;
        QEventLoop nested;
        int spins = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (++spins == 200) nested.quit();
        });
        ticker.start(0);
        nested.exec();
        stepsDuringBox = steps - before;
        f.board.faults().silent = false;
        return link::Answer::Retry;
    });
    loop.start();
    f.window->link().RSRead("B1");  // waits in the no-reply box
    QCOMPARE(stepsDuringBox, 0);
    spinUntil([&] { return steps > 0; });
    loop.stop();
}

void tst_ServiceLoop::windowClosedDuringItsStepsBoxGoesOnlyAfterTheStep() {
    shell::WindowFactory windows = screens::windowFactory();
    windows.child = [](shell::ChildWindow which, shell::ShellContext& context) -> QWidget* {
        static int steps = 0;
        if (which == shell::ChildWindow::MainDisplay) return new BoxingWindow(context, steps);
        return screens::createChildWindow(which, context);
    };
    testing::MainWindowFixture f(windows);
    QPointer<QWidget> boxing = f.window->childWindow();
    bool switched = false;
    f.prompter.respond([&](const link::Message&) {
        f.window->ShowChild(shell::ChildWindow::DF1);  // unloads the window whose step is open
        switched = true;
        drainEvents();
        return link::Answer::Ok;
    });
    f.window->show();
    spinUntil([&] { return switched; });
    spinUntil([&] { return boxing.isNull(); });
    QCOMPARE(f.window->childWindow()->windowTitle(), QString("K6816DF1"));
    QCOMPARE(f.prompter.shown().size(), std::size_t{1});  // no step after the unload
}

void tst_ServiceLoop::wakeEndsTheRestEvenWhenItComesDuringAStep() {
    testing::MainWindowFixture f;
    int steps = 0;
    widgets::ServiceLoop* loopPtr = nullptr;
    widgets::ServiceLoop loop(f.window->link(), [&] {
        // The second step changes what the window shows, as a commit in one of its boxes could.
        if (++steps == 2) loopPtr->wake();
        return Pace::Rest;
    });
    loopPtr = &loop;
    loop.setRestInterval(60 * 60 * 1000);
    QSignalSpy stepped(&loop, &widgets::ServiceLoop::stepFinished);
    loop.start();
    QVERIFY(stepped.wait());

    loop.wake();
    while (stepped.size() < 3) QVERIFY(stepped.wait());
    QCOMPARE(steps, 3);

    loop.stop();
    loop.wake();  // a stopped loop stays stopped
    drainEvents();
    QCOMPARE(steps, 3);
}

// A turn of the event loop runs steps that read the board one after the other until they have
// made a few exchanges between them; a step that exchanged nothing ends the turn at once.
void tst_ServiceLoop::aTurnTakesReadsUntilAFewExchangesAndOneIdleStep() {
    testing::MainWindowFixture f;
    f.window->findChild<QAction*>("mnuViewOnline")->trigger();
    link::RSComm& link = f.window->link();
    bool reading = true;
    int stepsThisTurn = 0;
    std::vector<int> stepsPerTurn;
    widgets::ServiceLoop loop(link, [&] {
        if (reading) link.RSRead("B1");
        ++stepsThisTurn;
        return Pace::Continue;
    });
    QObject::connect(&loop, &widgets::ServiceLoop::stepFinished, [&] {
        stepsPerTurn.push_back(stepsThisTurn);
        stepsThisTurn = 0;
    });
    loop.start();
    spinUntil([&] { return stepsPerTurn.size() >= 5; });
    // A byte read is two exchanges: the address high byte echoed, the low byte answered.
    const int readsPerTurn = int(widgets::ServiceLoop::exchangesPerTurn / 2);
    // (A turn cut short by its time limit, on a loaded machine, has fewer.)
    QCOMPARE(*std::max_element(stepsPerTurn.begin(), stepsPerTurn.end()), readsPerTurn);

    reading = false;
    spinUntil([&] { return stepsThisTurn == 0 && stepsPerTurn.size() >= 10; });
    stepsPerTurn.clear();
    spinUntil([&] { return stepsPerTurn.size() >= 5; });
    QCOMPARE(stepsPerTurn, std::vector<int>(stepsPerTurn.size(), 1));
    loop.stop();
}

QTEST_MAIN(tst_ServiceLoop)
#include "tst_serviceloop.moc"
