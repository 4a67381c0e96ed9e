// The program against varnox-board over a real pseudo-terminal, through QSerialPort: going
// ONLINE from the View menu and watching the background poll report the board's alarms.
#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "../support/ChildProcess.h"
#include "../support/ScriptedFileDialogs.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempFolder.h"
#include "screens/ChildWindows.h"
#include "shell/QtEventPump.h"
#include "shell/QtSerialPort.h"
#include "shell/frmMDIMain.h"

using namespace varnox;
using namespace std::chrono_literals;

class tst_OnlineEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void goesOnlineAndShowsThePollsMessages();
};

void tst_OnlineEndToEnd::goesOnlineAndShowsThePollsMessages() {
    testing::TempFolder folder;
    testing::ChildProcess board(
        {VARNOX_BOARD, "--com", "1", "--folder", folder.path().string(), "--control"},
        testing::ChildProcess::Input::Pipe);
    const auto ready = board.readLine(10s);
    QVERIFY2(ready && ready->rfind("ready ", 0) == 0, board.err().c_str());

    testing::ScriptedPrompter prompter;
    testing::ScriptedFileDialogs dialogs;
    link::SteadyClock clock;
    shell::QtEventPump events;
    shell::QtSerialPort serialPort(folder.path());
    {
        shell::frmMDIMain window({folder.path(), prompter, dialogs, clock, events, serialPort},
                                 &screens::createChildWindow);
        auto* status = window.findChild<QLabel*>("STATUS");
        window.findChild<QAction*>("mnuViewOnline")->trigger();

        QCOMPARE(window.findChild<QLabel*>("MODE")->text(), QString("ONLINE"));
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("System Message:  All Faults Normal"),
                                  10000);

        // The board raises the timing signal alarm; the poll reads F18 within its cycle.
        QVERIFY(board.writeInput("set F18=1\n", 5s));
        QCOMPARE(board.readLine(5s), std::optional<std::string>("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("System Message:  Faults Active in PLC"),
                                  10000);
        QVERIFY(window.state().SystemMessage.contains(" Timing Signal Fail "));

        window.findChild<QAction*>("mnuViewOffline")->trigger();
        QVERIFY(!serialPort.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(status->text(),
                                  QString("System Message:  Program is Currently OFFLINE"), 5000);
    }
    QVERIFY2(prompter.unexpected().empty(), prompter.unexpectedText().c_str());
    // The settings file was written with its defaults when the link first opened.
    QCOMPARE(testing::readFile(folder.path() / "Support" / "RSPort.cfg"),
             std::string("1,9600\r\n"));
    board.terminate();
    QCOMPARE(board.finish(10s), std::optional<int>(0));
}

QTEST_MAIN(tst_OnlineEndToEnd)
#include "tst_online_e2e.moc"
