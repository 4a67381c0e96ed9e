// SIGTERM and SIGINT close the program's window the normal way, from the event loop.
#include <QtTest>
#include <csignal>

#include "widgets/CloseOnStopSignals.h"

using namespace varnox;

namespace {

// A window whose close may be refused, as the main window's is when the user cancels the
// question about unsaved changes.
class ClosingWindow final : public QWidget {
    Q_OBJECT

public:
    bool refuse = false;

signals:
    void closeAsked();

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse) {
            event->ignore();
        } else {
            event->accept();
        }
        emit closeAsked();
    }
};

}  // namespace

class tst_StopSignals : public QObject {
    Q_OBJECT

private slots:
    void eachSignalAsksTheWindowToCloseAsItsCloseButtonWould();
    void theDefaultActionsComeBackWhenItGoes();
};

void tst_StopSignals::eachSignalAsksTheWindowToCloseAsItsCloseButtonWould() {
    ClosingWindow window;
    window.show();
    window.refuse = true;
    const widgets::CloseOnStopSignals closer(&window);
    QSignalSpy asked(&window, &ClosingWindow::closeAsked);

    std::raise(SIGTERM);
    QVERIFY(asked.wait(5000));
    QVERIFY(window.isVisible());

    window.refuse = false;
    std::raise(SIGINT);
    QVERIFY(asked.wait(5000));
    QCOMPARE(asked.size(), 2);
    QVERIFY(!window.isVisible());
}

void tst_StopSignals::theDefaultActionsComeBackWhenItGoes() {
    ClosingWindow window;
    { const widgets::CloseOnStopSignals closer(&window); }
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        QVERIFY(current.sa_handler == SIG_DFL);
    }
}

QTEST_MAIN(tst_StopSignals)
#include "tst_stopsignals.moc"
