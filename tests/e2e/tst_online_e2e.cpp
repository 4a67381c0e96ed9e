// The program against varnox-board over a real pseudo-terminal, through QSerialPort: going
// ONLINE from the View menu and watching the background poll report the board's alarms; the
// main display and the PMT window over the running machine.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sstream>

#include "../support/ChildProcess.h"
#include "../support/ScriptedFileDialogs.h"
#include "../support/ScriptedPrompter.h"
#include "../support/StepWait.h"
#include "../support/TempFolder.h"
#include "qtcore/QtEventPump.h"
#include "qtcore/QtSerialPort.h"
#include "screens/ChildWindows.h"
#include "shell/frmMDIMain.h"
#include "shell/frmSetupComm.h"
#include "widgets/EntryBox.h"

using namespace varnox;
using namespace std::chrono_literals;

class tst_OnlineEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void goesOnlineAndShowsThePollsMessages();
    void watchesTheMachineAndEditsThePmtGain();
    void uploadsSavesChangesAndDownloadsTheProgGroup();
    void programsTheTimingAndSeesItOffline();
    void exitWhileOnlineReleasesTheBoard();
    void installedProgramReachesADeviceChosenInTheCommPortWindow();
    void goesOfflineWhenUnpluggedAndBackOnlineAfterReplug();
    void watchesASwitchedOffBoardAfterTheBoxAndComesBackWhenItIsOn();
};

namespace {

// A board on COM1 of `folder`, with its control channel, already serving.
struct ControlledBoard {
    testing::ChildProcess process;

    ControlledBoard(const testing::TempFolder& folder, std::vector<std::string> extra)
        : process(arguments(folder, std::move(extra)), testing::ChildProcess::Input::Pipe) {}
    // A board that maps no port: only its pseudo-terminal's path, on its first line, finds it.
    ControlledBoard() : process({VARNOX_BOARD, "--control"}, testing::ChildProcess::Input::Pipe) {}

    static std::vector<std::string> arguments(const testing::TempFolder& folder,
                                              std::vector<std::string> extra) {
        std::vector<std::string> args{VARNOX_BOARD,           "--com",    "1", "--folder",
                                      folder.path().string(), "--control"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    bool ready() {
        const auto line = process.readLine(10s);
        if (!line || line->rfind("ready ", 0) != 0) return false;
        device = line->substr(6);
        return true;
    }
    std::string device;
    // Ends the board as a signal would; true when it stopped cleanly.
    bool stops() {
        process.terminate();
        return process.finish(10s) == std::optional<int>(0);
    }
    // One command and its one-line answer.
    std::optional<std::string> command(const std::string& line) {
        if (!process.writeInput(line + "\n", 5s)) return std::nullopt;
        return process.readLine(5s);
    }
};

// What the program hands its main window, with scripted boxes and dialogs and the real serial
// port of the program folder.
struct ProgramServices {
    testing::ScriptedPrompter prompter;
    testing::ScriptedFileDialogs dialogs;
    link::SteadyClock clock;
    qtcore::QtEventPump events;
    qtcore::QtSerialPort serialPort;
    core::Places places;

    explicit ProgramServices(const testing::TempFolder& programFolder)
        : ProgramServices(core::Places::portable(programFolder.path())) {}
    explicit ProgramServices(const core::Places& where)
        : serialPort(where.portsFolder()), places(where) {}

    // The main window, shown and ONLINE.
    std::unique_ptr<shell::frmMDIMain> onlineWindow() {
        auto window = mainWindow();
        window->show();
        window->findChild<QAction*>("mnuViewOnline")->trigger();
        return window;
    }

    std::unique_ptr<shell::frmMDIMain> mainWindow() {
        return std::make_unique<shell::frmMDIMain>(
            shell::MainWindowPlatform{places, prompter, dialogs, clock, events, serialPort},
            screens::windowFactory());
    }
};

}  // namespace

void tst_OnlineEndToEnd::goesOnlineAndShowsThePollsMessages() {
    testing::TempFolder folder;
    ControlledBoard board(folder, {});
    QVERIFY2(board.ready(), board.process.err().c_str());

    ProgramServices program(folder);
    {
        const auto windowOwner = program.mainWindow();
        shell::frmMDIMain& window = *windowOwner;
        auto* status = window.findChild<QLabel*>("STATUS");
        window.findChild<QAction*>("mnuViewOnline")->trigger();

        QCOMPARE(window.findChild<QLabel*>("MODE")->text(), QString("ONLINE"));
        STEP_COMPARE_WITHIN(&window, status->text(), QString("System Message:  All Faults Normal"),
                            10000);

        // The board raises the timing signal alarm; the poll reads F18 within its cycle.
        QCOMPARE(board.command("set F18=1"), std::optional<std::string>("ok"));
        STEP_COMPARE_WITHIN(&window, status->text(),
                            QString("System Message:  Faults Active in PLC"), 10000);
        QVERIFY(window.state().SystemMessage.contains(" Timing Signal Fail "));

        window.findChild<QAction*>("mnuViewOffline")->trigger();
        QVERIFY(!program.serialPort.isOpen());
        STEP_COMPARE_WITHIN(&window, status->text(),
                            QString("System Message:  Program is Currently OFFLINE"), 5000);
    }
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
    // The settings file was written with its defaults when the link first opened.
    QCOMPARE(testing::readFile(folder.path() / "Support" / "RSPort.cfg"),
             std::string("1,9600\r\n"));
    QVERIFY(board.stops());
}

// The newcomer's walk: ONLINE on the main display while the machine runs, a gain step, then
// the cable moved to the CAL PORT and a gain typed on the PMT window.
void tst_OnlineEndToEnd::watchesTheMachineAndEditsThePmtGain() {
    testing::TempFolder folder;
    ControlledBoard board(folder, {"--machine", "--set", "B53=234"});
    QVERIFY2(board.ready(), board.process.err().c_str());

    ProgramServices program(folder);
    {
        const auto windowOwner = program.onlineWindow();
        shell::frmMDIMain& window = *windowOwner;

        // The good count grows while the machine runs.
        auto* good = window.findChild<QLabel*>("lblDisplay(1)");
        STEP_VERIFY_WITHIN(&window, good->text() != "0" && good->isEnabled(), 10000);
        const QString firstCount = good->text();
        STEP_VERIFY_WITHIN(&window, good->text() != firstCount, 10000);

        // One press of the gain's up arrow steps the raw gain by one: 235 is 1106 V.
        auto* gainUp = window.findChild<QWidget*>("updSetup(3)")->findChild<QToolButton*>("up");
        QTest::mouseClick(gainUp, Qt::LeftButton);
        STEP_COMPARE_WITHIN(&window, window.findChild<QLabel*>("lblDisplay(3)")->text(),
                            QString("1106"), 10000);

        QCOMPARE(board.command("cable cal"), std::optional<std::string>("ok"));
        window.findChild<QAction*>("mnuPMT")->trigger();
        auto* gain = window.childWindow()->findChild<widgets::EntryBox*>("txtSetup(7)");
        STEP_VERIFY_WITHIN(&window, gain->isEnabled() && gain->text() == "1106", 10000);
        QTest::mouseClick(gain, Qt::LeftButton);
        QTest::keyClicks(gain, "1100");
        QTest::keyClick(gain, Qt::Key_Return);
        QCOMPARE(window.state().CurrentSetup().ParamValue[55], 234);
        QCOMPARE(board.command("get B53 W1000"), std::optional<std::string>("234 1101"));

        window.findChild<QAction*>("mnuViewOffline")->trigger();
    }
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
    QVERIFY(board.stops());
}

// The technician's backup and restore: upload the PROG group, save it, change a value,
// download it, and the board follows, its limit switch included.
void tst_OnlineEndToEnd::uploadsSavesChangesAndDownloadsTheProgGroup() {
    testing::TempFolder folder;
    ControlledBoard board(folder, {"--set", "W1108=17", "--pls", "single 3 100 200"});
    QVERIFY2(board.ready(), board.process.err().c_str());

    ProgramServices program(folder);
    {
        const auto windowOwner = program.onlineWindow();
        shell::frmMDIMain& window = *windowOwner;
        program.prompter.answer(link::Answer::Yes);
        window.findChild<QAction*>("mnuFileUploadData(0)")->trigger();
        const auto& record = window.state().CurrentSetup();
        QCOMPARE(record.ParamValue[14], 17);  // W1108, pocket 1 of the current shift
        QCOMPARE(record.Setpoint[3], 100);
        QCOMPARE(record.Setpoint[11], 200);

        const auto file = folder.path() / "line3.sdt";
        program.dialogs.choose(file);
        window.findChild<QAction*>("mnuFileSave")->trigger();
        QVERIFY(std::filesystem::exists(file));

        window.state().document().setParameter(14, 4321);
        window.state().document().setSetpoint(3, 120);
        program.prompter.answer(link::Answer::Yes);
        window.findChild<QAction*>("mnuFileDownloadData(0)")->trigger();
        QCOMPARE(board.command("get W1108"), std::optional<std::string>("4321"));
        QCOMPARE(board.command("pls channel 3"),
                 std::optional<std::string>("ch3 single on=120 off=200"));
        window.findChild<QAction*>("mnuViewOffline")->trigger();
    }
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
    QCOMPARE(program.prompter.shown().size(), std::size_t{2});
    QVERIFY(board.stops());
}

// The newcomer's walk through Machine Timing: the channels read back, one programmed, one
// cleared, the offset set with the machine stopped, and all of it offline from the record.
void tst_OnlineEndToEnd::programsTheTimingAndSeesItOffline() {
    testing::TempFolder folder;
    ControlledBoard board(folder, {"--pls", "single 1 345 165", "--pls", "speed=0"});
    QVERIFY2(board.ready(), board.process.err().c_str());

    ProgramServices program(folder);
    {
        const auto windowOwner = program.onlineWindow();
        shell::frmMDIMain& window = *windowOwner;
        window.findChild<QAction*>("mnuWindowForm(1)")->trigger();
        QWidget* timing = window.childWindow();
        QCOMPARE(timing->windowTitle(), QString("Machine Timing"));
        const auto box = [timing](const QString& name) {
            return timing->findChild<widgets::EntryBox*>(name);
        };
        const auto type = [](widgets::EntryBox* entry, const char* text) {
            QTest::mouseClick(entry, Qt::LeftButton);
            QTest::keyClicks(entry, text);
            QTest::keyClick(entry, Qt::Key_Return);
        };
        STEP_COMPARE_WITHIN(&window, box("txtChannel(1)")->text(), QString("345"), 10000);
        STEP_COMPARE_WITHIN(&window, box("txtChannel(17)")->text(), QString("165"), 10000);
        STEP_COMPARE_WITHIN(&window, box("txtChannel(23)")->text(), QString("****"), 10000);

        // Channel 3: ON first (beside "****" it is only stored), then OFF, which programs both.
        type(box("txtChannel(3)"), "100");
        type(box("txtChannel(19)"), "200");
        QCOMPARE(board.command("pls channel 3"),
                 std::optional<std::string>("ch3 single on=100 off=200"));

        // Channel 1 cleared.
        auto* clear = timing->findChild<QPushButton*>("cmdClearChan");
        STEP_VERIFY_WITHIN(&window, clear->isEnabled(), 10000);
        box("txtTmg(1)")->setText("1");
        program.prompter.answer(link::Answer::Yes);
        clear->click();
        QCOMPARE(board.command("pls channel 1"), std::optional<std::string>("ch1 empty"));
        QCOMPARE(box("txtChannel(1)")->text(), QString("****"));

        // The machine stands: the offset can be set.
        auto* setOffset = timing->findChild<QPushButton*>("cmdSetOffset");
        STEP_VERIFY_WITHIN(&window, setOffset->isEnabled(), 10000);
        box("txtTmg(0)")->setText("100");
        program.prompter.answer(link::Answer::Yes);
        setOffset->click();
        // The standing resolver now reads 100; the record keeps the offset that took.
        const std::string status = board.command("pls status").value_or("");
        QVERIFY2(status.find("position 100") != std::string::npos, status.c_str());
        const int boardOffset = window.state().CurrentSetup().PlsOffset;
        QVERIFY2(status.find("offset " + std::to_string(boardOffset) + ",") != std::string::npos,
                 status.c_str());

        window.findChild<QAction*>("mnuViewOffline")->trigger();
        auto* offsetPanel = timing->findChild<QLabel*>("Panels(3)");
        STEP_COMPARE_WITHIN(&window, offsetPanel->text(), QString("Offset: %1").arg(boardOffset),
                            10000);
        QCOMPARE(box("txtChannel(3)")->text(), QString("100"));
        QCOMPARE(box("txtChannel(19)")->text(), QString("200"));
        QCOMPARE(box("txtChannel(1)")->text(), QString("0"));
        QCOMPARE(box("txtChannel(17)")->text(), QString("0"));
    }
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
    QVERIFY(board.stops());
}

// File > Exit with the main display reading the running machine: the last bytes on the wire
// are the attention byte that releases the board and the board's answer to it.
void tst_OnlineEndToEnd::exitWhileOnlineReleasesTheBoard() {
    testing::TempFolder folder;
    const auto log = folder.path() / "board.log";
    ControlledBoard board(folder, {"--machine", "--log", log.string()});
    QVERIFY2(board.ready(), board.process.err().c_str());

    ProgramServices program(folder);
    {
        const auto windowOwner = program.onlineWindow();
        shell::frmMDIMain& window = *windowOwner;
        auto* good = window.findChild<QLabel*>("lblDisplay(1)");
        STEP_VERIFY_WITHIN(&window, good->text() != "0" && good->isEnabled(), 10000);
        QSignalSpy ended(&window, &shell::frmMDIMain::programEnded);
        window.findChild<QAction*>("mnuFileExit")->trigger();
        QCOMPARE(ended.size(), 1);
        QVERIFY(!program.serialPort.isOpen());
    }
    QVERIFY(board.stops());
    std::vector<std::string> traffic;
    std::istringstream lines(testing::readFile(log));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string seconds, direction, byte;
        fields >> seconds >> direction >> byte;
        if (direction == "in" || direction == "out") traffic.push_back(direction + " " + byte);
    }
    QVERIFY(traffic.size() >= 2);
    QCOMPARE(traffic[traffic.size() - 2], std::string("in ff"));
    QCOMPARE(traffic.back(), std::string("out 55"));
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
}

// The adapter pulled out and plugged in again, with Edit > Reconnect Automatically as it
// starts (on): OFFLINE with the reason and no box, then ONLINE again on its own, the main
// display reading the board once more.
void tst_OnlineEndToEnd::goesOfflineWhenUnpluggedAndBackOnlineAfterReplug() {
    testing::TempFolder folder;
    ControlledBoard board(folder, {"--machine"});
    QVERIFY2(board.ready(), board.process.err().c_str());

    ProgramServices program(folder);
    {
        const auto windowOwner = program.onlineWindow();
        shell::frmMDIMain& window = *windowOwner;
        auto* mode = window.findChild<QLabel*>("MODE");
        auto* good = window.findChild<QLabel*>("lblDisplay(1)");
        STEP_VERIFY_WITHIN(&window, good->text() != "0" && good->isEnabled(), 10000);

        QCOMPARE(board.command("unplug"), std::optional<std::string>("ok"));
        const QString unplugged =
            QString("OFFLINE - adapter %1 unplugged; reconnecting").arg(board.device.c_str());
        STEP_COMPARE_WITHIN(&window, mode->text(), unplugged, 10000);
        QVERIFY(!program.serialPort.devicePresent());

        const auto replugged = board.command("replug");
        QVERIFY(replugged && replugged->rfind("ok /", 0) == 0);
        STEP_COMPARE_WITHIN(&window, mode->text(), QString("ONLINE"), 10000);
        const QString countBefore = good->text();
        STEP_VERIFY_WITHIN(&window, good->isEnabled() && good->text() != countBefore, 10000);
        window.findChild<QAction*>("mnuViewOffline")->trigger();
    }
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
    QVERIFY(program.prompter.shown().empty());
    QVERIFY(board.stops());
}

// A switched-off board stops answering: after the no-reply box's Cancel the program watches
// for it and goes ONLINE once it is on again.
void tst_OnlineEndToEnd::watchesASwitchedOffBoardAfterTheBoxAndComesBackWhenItIsOn() {
    testing::TempFolder folder;
    ControlledBoard board(folder, {"--machine"});
    QVERIFY2(board.ready(), board.process.err().c_str());

    ProgramServices program(folder);
    {
        const auto windowOwner = program.onlineWindow();
        shell::frmMDIMain& window = *windowOwner;
        auto* mode = window.findChild<QLabel*>("MODE");
        auto* good = window.findChild<QLabel*>("lblDisplay(1)");
        STEP_VERIFY_WITHIN(&window, good->text() != "0" && good->isEnabled(), 10000);

        program.prompter.answer(link::Answer::Cancel);
        QCOMPARE(board.command("power off"), std::optional<std::string>("ok"));
        STEP_COMPARE_WITHIN(&window, mode->text(),
                            QString("OFFLINE - the board stopped answering: cable pulled or board "
                                    "switched off; reconnecting"),
                            20000);
        QCOMPARE(program.prompter.shown().size(), std::size_t{1});
        QCOMPARE(program.prompter.shown()[0].message.title,
                 std::string("WARNING - Communication Error!"));

        QCOMPARE(board.command("power on"), std::optional<std::string>("ok"));
        STEP_COMPARE_WITHIN(&window, mode->text(), QString("ONLINE"), 20000);
        STEP_VERIFY_WITHIN(&window, good->isEnabled(), 10000);
        window.findChild<QAction*>("mnuViewOffline")->trigger();
    }
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
    QVERIFY(board.stops());
}

QTEST_MAIN(tst_OnlineEndToEnd)
// Installed, with the user's folder fresh: the technician types the board's pseudo-terminal
// into the comm port window and goes ONLINE; settings and port table land in the user's folder.
void tst_OnlineEndToEnd::installedProgramReachesADeviceChosenInTheCommPortWindow() {
    ControlledBoard board;
    QVERIFY2(board.ready(), board.process.err().c_str());
    testing::TempFolder shared;
    testing::TempFolder home;
    const std::filesystem::path user = home.path() / ".config" / "varnox";
    ProgramServices program(core::Places::installed(shared.path(), user, home.path()));
    {
        const auto window = program.mainWindow();
        window->show();
        shell::frmSetupComm comm(window->context());
        comm.show();
        auto* device = comm.findChild<QLineEdit*>("txtPortDevice");
        device->setFocus(Qt::OtherFocusReason);
        device->selectAll();
        QTest::keyClicks(device, QString::fromStdString(board.device));
        auto* port = comm.findChild<QLineEdit*>("txtCommPort");
        port->setFocus(Qt::OtherFocusReason);
        port->selectAll();
        QTest::keyClicks(port, "2");
        QTest::mouseClick(comm.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        QCOMPARE(comm.result(), int(QDialog::Accepted));

        window->findChild<QAction*>("mnuViewOnline")->trigger();
        QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
        QCOMPARE(window->findChild<QLabel*>("MODE")->text(), QString("ONLINE"));
        QCOMPARE(program.serialPort.device(), std::filesystem::path(board.device));
        window->findChild<QAction*>("mnuViewOffline")->trigger();
    }
    QVERIFY2(program.prompter.unexpected().empty(), program.prompter.unexpectedText().c_str());
    QCOMPARE(testing::readFile(user / "RSPort.cfg"), std::string("2, 9600 \r\n"));
    QCOMPARE(std::filesystem::read_symlink(user / "ports" / "COM2"),
             std::filesystem::path(board.device));
    QVERIFY(std::filesystem::is_empty(shared.path()));
    QVERIFY(board.stops());
}

#include "tst_online_e2e.moc"
