#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "widgets/PacedText.h"
#include "widgets/ServiceLoop.h"

namespace varnox::testing {

// Lets events run until `condition` holds, looking again each time a step of a window's
// service loop has returned, the background poll has ticked or a child window has gone:
// what the windows show only changes then. False when `timeoutMs` passed first.
inline bool waitForSteps(QObject* mainWindow, const std::function<bool()>& condition,
                         int timeoutMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        const qint64 left = timeoutMs - elapsed.elapsed();
        if (left <= 0) return false;
        QEventLoop wake;
        QTimer::singleShot(static_cast<int>(left), &wake, &QEventLoop::quit);
        // Windows come and go while a test waits: look for the loops anew each time.
        for (auto* loop : mainWindow->findChildren<widgets::ServiceLoop*>()) {
            QObject::connect(loop, &widgets::ServiceLoop::stepFinished, &wake, &QEventLoop::quit);
        }
        for (auto* child : mainWindow->findChildren<QMdiSubWindow*>()) {
            QObject::connect(child, &QObject::destroyed, &wake, &QEventLoop::quit);
        }
        if (auto* poll = mainWindow->findChild<QTimer*>("tmrBackgroungUpdate")) {
            QObject::connect(poll, &QTimer::timeout, &wake, &QEventLoop::quit);
        }
        wake.exec();
    }
    return true;
}

// The quarter of a second of paced values is over: what the passes read so far is shown.
inline void showWaitingValues() {
    widgets::TextPacer::instance().tick();
}

}  // namespace varnox::testing

// QCOMPARE and QVERIFY once the windows' steps have brought the condition about, with the
// usual message when they did not within the time given (5 s unless said).
#define STEP_COMPARE_WITHIN(window, actual, expected, timeoutMs)                        \
    do {                                                                                \
        varnox::testing::waitForSteps((window), [&] { return (actual) == (expected); }, \
                                      (timeoutMs));                                     \
        QCOMPARE(actual, expected);                                                     \
    } while (false)

#define STEP_VERIFY_WITHIN(window, condition, timeoutMs)                                      \
    do {                                                                                      \
        varnox::testing::waitForSteps((window), [&] { return static_cast<bool>(condition); }, \
                                      (timeoutMs));                                           \
        QVERIFY(condition);                                                                   \
    } while (false)

#define STEP_COMPARE_IN(window, actual, expected) \
    STEP_COMPARE_WITHIN(window, actual, expected, 5000)
#define STEP_VERIFY_IN(window, condition) STEP_VERIFY_WITHIN(window, condition, 5000)
