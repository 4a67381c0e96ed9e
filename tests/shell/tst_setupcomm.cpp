// The comm port window and the up-down arrows it shares with the screens.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "../support/MainWindowFixture.h"
#include "link/PortTable.h"
#include "qtcore/SerialDevices.h"
#include "shell/frmSetupComm.h"
#include "widgets/UpDownArrows.h"

using namespace varnox;
using testing::MainWindowFixture;
using testing::readFile;
using testing::writeFile;

namespace {

// Puts title, text, icon and buttons into one string, so comparing lists of these strings prints
// any mismatched box in full. The enums are cast to int so they can be formatted. The two-argument
// arg fills %1 and %2 in a single pass, so a '%' inside the title or text is not replaced again.
QString describe(const link::Message& m) {
    return QString("%1 | %2 | icon %3 | buttons %4")
        .arg(QString::fromStdString(m.title), QString::fromStdString(m.text))
        .arg(int(m.icon))
        .arg(int(m.buttons));
}

// Describes every box the prompter recorded, in the order shown. Comparing the result with an
// empty list therefore proves that no box appeared at all.
QStringList boxesShown(const MainWindowFixture& f) {
    QStringList boxes;
    for (const link::Message& m : f.prompter.messages()) boxes << describe(m);
    return boxes;
}

// Compares whole files byte for byte, so the "\r\n" endings and the blanks around the speed count
// as much as the numbers do.
QByteArray fileBytes(const std::filesystem::path& file) {
    return QByteArray::fromStdString(readFile(file));
}

// The box shown when the port box holds anything other than a whole number from 1 to 99. The rows
// "0", "100", "abc" and the empty string all expect it.
link::Message rangeBox() {
    return {"Only a Number Between 1 and 99 can be Entered", "Comm Port", link::Icon::Information,
            link::Buttons::Ok};
}

// numberAndText carries the number, then "\r\n\r\n", then the description. For example,
// "13\r\n\r\nType mismatch" gives the text "Error Number = 13\r\n\r\nType mismatch". The title
// names the step where the error arose.
link::Message errorBox(const std::string& numberAndText, const std::string& title) {
    return {"Error Number = " + numberAndText, title, link::Icon::Information, link::Buttons::Ok};
}

// The window over the fixture's main window, shown and active so focus moves as for a user.
struct CommWindow {
    // Built from the main window's context. The tests expect its file reads and writes to land
    // under the fixture's folder and its reopen to reach the fixture's port.
    shell::frmSetupComm window;

    explicit CommWindow(MainWindowFixture& f) : window(f.window->context()) {}

    // Activating the window and waiting until it is active makes focus checks and key clicks such
    // as Tab, Return and Escape act as they would for a user. Returns false if the window never
    // becomes active, and every caller checks the result with QVERIFY.
    bool show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // A missing control stops the run at once with its name, instead of failing later on a null
    // pointer.
    template <typename T>
    T* find(const QString& name) {
        T* found = window.findChild<T*>(name);
        if (found == nullptr) qFatal("no control %s", qPrintable(name));
        return found;
    }
    QLineEdit* box() { return find<QLineEdit>("txtCommPort"); }
    QRadioButton* speed(int i) { return find<QRadioButton>(QString("optPortSpeed(%1)").arg(i)); }
    void click(const char* name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }
    // arrow is the object name of a child of the arrows widget; the tests use "up" and "down".
    void clickArrow(const char* arrow) {
        QTest::mouseClick(find<widgets::UpDownArrows>("updCommPort")->findChild<QWidget*>(arrow),
                          Qt::LeftButton);
    }

    // Typing over a selection replaces it, so the old path is not kept in front of the new one.
    void typeDevice(const QString& path) {
        auto* device = find<QLineEdit>("txtPortDevice");
        device->setFocus(Qt::OtherFocusReason);
        device->selectAll();
        QTest::keyClicks(device, path);
    }
    // The Backspace clears the selection first. Without it, an empty text would type nothing and
    // leave the old number in the box, so the "empty" and "no number down" rows would not test an
    // empty box.
    void typePort(const QString& text) {
        box()->setFocus(Qt::OtherFocusReason);
        box()->selectAll();
        QTest::keyClick(box(), Qt::Key_Backspace);
        QTest::keyClicks(box(), text);
    }
};

}  // namespace

// init and cleanup give each test function a fresh fixture, so one test's files, port state and
// boxes never carry into the next.
class tst_SetupComm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAsDesigned();
    void loadShowsTheSettingsInRangeAndWritesNothing_data();
    void loadShowsTheSettingsInRangeAndWritesNothing();
    void leavingThePortBoxChecksItsRange_data();
    void leavingThePortBoxChecksItsRange();
    void saveWritesTheSettingsAndDevelopmentFiles_data();
    void saveWritesTheSettingsAndDevelopmentFiles();
    void saveWithAnInvalidPortChangesNothing();
    void saveWhileOnlineReopensTheLinkWithTheNewSettings();
    void failedReopenKeepsTheWindowOpenAndShowsOffline();
    void writeErrorKeepsTheWindowOpen();
    void cancelWritesNothingAndLeavesTheLinkAlone_data();
    void cancelWritesNothingAndLeavesTheLinkAlone();
    void portDeviceFollowsTheNumber();
    void deviceListShowsThePresentDevicesAndChoosingOneMapsThePort();
    void typedDeviceIsMappedOnSaveWhateverNumberFollows();

    void arrowsStepByOneWithinTheRange_data();
    void arrowsStepByOneWithinTheRange();
    void arrowsLeaveTypingUnfiltered();

private:
    // Sets the flag and applies it the way the main window does, then confirms the port really
    // opened. Tests that start ONLINE depend on that state.
    void goOnline();
    std::filesystem::path settingsFile() const {
        return f->folder.path() / "Support" / "RSPort.cfg";
    }

    std::unique_ptr<MainWindowFixture> f;
};

void tst_SetupComm::init() {
    f = std::make_unique<MainWindowFixture>();
}

// If the leftover check fails, QVERIFY2 returns before the reset, but the next init's assignment
// replaces the fixture anyway.
void tst_SetupComm::cleanup() {
    QVERIFY2(f->leftovers().empty(), f->leftovers().c_str());
    f.reset();
}

void tst_SetupComm::goOnline() {
    f->window->link().OnlineMode = true;
    f->window->ApplyOnlineMode();
    QVERIFY(f->port.isOpen());
    QVERIFY(f->window->link().OnlineMode);
}

// Needs no show: it reads only the properties the window has once it is built.
void tst_SetupComm::controlsAsDesigned() {
    CommWindow w(*f);
    QCOMPARE(w.window.windowTitle(), QString("Comm Port Settings"));
    QCOMPARE(w.find<QGroupBox>("fraCommPort")->title(), QString("Comm Port"));
    QCOMPARE(w.find<QGroupBox>("fraPortSpeed")->title(), QString("Port Speed"));
    QCOMPARE(w.speed(0)->text(), QString("9600"));
    QCOMPARE(w.speed(1)->text(), QString("19200"));
    QVERIFY(w.box()->alignment().testFlag(Qt::AlignHCenter));
    auto* arrows = w.find<widgets::UpDownArrows>("updCommPort");
    QCOMPARE(arrows->minimum(), 1);
    QCOMPARE(arrows->maximum(), 99);
    QCOMPARE(arrows->buddy(), w.box());
    auto* save = w.find<QPushButton>("cmdSave");
    QCOMPARE(save->text(), QString("&Save"));
    QVERIFY(save->isDefault());
    QCOMPARE(w.find<QPushButton>("cmdCancel")->text(), QString("&Cancel"));
    // The window offers neither a minimise nor a maximise button.
    const Qt::WindowFlags flags = w.window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

// ---- load ----------------------------------------------------------------------------------

void tst_SetupComm::loadShowsTheSettingsInRangeAndWritesNothing_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("error");

    // Ports outside 1..99 are clamped: 0 shows 1 and 120 shows 99. Any speed other than 19200,
    // such as 4800, selects 9600. Text that is not a number, or a missing speed, raises an error
    // box and falls back to 1 at 9600. Both the "4,19200" form and the "12, 19200 " form are read.
    QTest::newRow("no file") << false << QByteArray() << "1" << 0 << QString();
    QTest::newRow("empty file") << true << QByteArray() << "1" << 0 << QString();
    QTest::newRow("link's form") << true << QByteArray("4,19200\r\n") << "4" << 1 << QString();
    QTest::newRow("window's form")
        << true << QByteArray("12, 19200 \r\n") << "12" << 1 << QString();
    QTest::newRow("port 0") << true << QByteArray("0,9600\r\n") << "1" << 0 << QString();
    QTest::newRow("port 120") << true << QByteArray("120,19200\r\n") << "99" << 1 << QString();
    QTest::newRow("odd speed") << true << QByteArray("5,4800\r\n") << "5" << 0 << QString();
    QTest::newRow("damaged") << true << QByteArray("COM2,fast\r\n") << "1" << 0
                             << QString("13\r\n\r\nType mismatch");
    QTest::newRow("speed no number")
        << true << QByteArray("6,fast\r\n") << "1" << 0 << QString("13\r\n\r\nType mismatch");
    QTest::newRow("no speed") << true << QByteArray("7\r\n") << "1" << 0
                              << QString("62\r\n\r\nInput past end of file");
}

void tst_SetupComm::loadShowsTheSettingsInRangeAndWritesNothing() {
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    QFETCH(QString, port);
    QFETCH(int, speed);
    QFETCH(QString, error);
    if (fileExists) writeFile(settingsFile(), content.toStdString());
    // The prompter answers each expected box with a queued Ok, so one is queued only for the rows
    // that raise an error.
    if (!error.isEmpty()) f->prompter.answer(link::Answer::Ok);

    CommWindow w(*f);

    QCOMPARE(w.box()->text(), port);
    QVERIFY(w.speed(speed)->isChecked());
    // With just two speed buttons, 1 - speed is the other one, which must stay unchecked.
    QVERIFY(!w.speed(1 - speed)->isChecked());
    const QStringList expected =
        error.isEmpty()
            ? QStringList()
            : QStringList{describe(errorBox(error.toStdString(), "SetupComm CurrentSettings"))};
    QCOMPARE(boxesShown(*f), expected);
    // Loading never creates a missing file and never rewrites an existing one.
    QCOMPARE(std::filesystem::exists(settingsFile()), fileExists);
    if (fileExists) QCOMPARE(fileBytes(settingsFile()), content);
}

// ---- the port box ----------------------------------------------------------------------------

void tst_SetupComm::leavingThePortBoxChecksItsRange_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");

    QTest::newRow("0") << "0" << true;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("abc") << "abc" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("99") << "99" << false;
    // Blanks around a number do not cause a refusal, yet the box keeps them, as the text check
    // below shows.
    QTest::newRow("blanks around") << " 42 " << false;
}

void tst_SetupComm::leavingThePortBoxChecksItsRange() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    CommWindow w(*f);
    QVERIFY(w.show());
    w.typePort(typed);
    if (refused) f->prompter.answer(link::Answer::Ok);

    // Leaving the box with Tab runs the range check. A refusal keeps focus in the box, while an
    // accepted number lets focus move on.
    QTest::keyClick(w.box(), Qt::Key_Tab);

    QCOMPARE(boxesShown(*f), refused ? QStringList{describe(rangeBox())} : QStringList());
    QCOMPARE(QApplication::focusWidget() == w.box(), refused);
    // The check never corrects the text: the box keeps whatever was typed in both cases.
    QCOMPARE(w.box()->text(), typed);
    QVERIFY(w.window.isVisible());
}

// ---- save ----------------------------------------------------------------------------------

void tst_SetupComm::saveWritesTheSettingsAndDevelopmentFiles_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("development");

    // The settings file takes the form "port, speed \r\n". The development file holds the port
    // number minus one: 3 gives "2", 2 gives "1", and 1 gives "0".
    QTest::newRow("3 at 9600, Save clicked")
        << "3" << 0 << false << QByteArray("3, 9600 \r\n") << QByteArray("2\r\n");
    QTest::newRow("2 at 19200, Enter")
        << "2" << 1 << true << QByteArray("2, 19200 \r\n") << QByteArray("1\r\n");
    QTest::newRow("1 at 9600") << "1" << 0 << false << QByteArray("1, 9600 \r\n")
                               << QByteArray("0\r\n");
}

void tst_SetupComm::saveWritesTheSettingsAndDevelopmentFiles() {
    QFETCH(QString, port);
    QFETCH(int, speed);
    QFETCH(bool, byEnter);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, development);
    const auto& root = f->folder.path();
    std::filesystem::create_directory(root / "TAV51");
    // The lowercase folder gets a stale "8" so that the test shows it is overwritten rather than
    // ignored.
    std::filesystem::create_directory(root / "pls51");  // found whatever its case
    writeFile(root / "pls51" / "TAVRIN.SFG", "8\r\n");
    CommWindow w(*f);
    QVERIFY(w.show());
    w.typePort(port);
    w.speed(speed)->setChecked(true);

    if (byEnter) {
        // Return in the port box saves through the default button, just as clicking Save does.
        QTest::keyClick(w.box(), Qt::Key_Return);
    } else {
        w.click("cmdSave");
    }

    QVERIFY(!w.window.isVisible());
    QCOMPARE(w.window.result(), int(QDialog::Accepted));
    QCOMPARE(fileBytes(settingsFile()), settings);
    // Each development folder that exists gets the file. The upper-case PLS51 and the absent TAV96
    // are not created.
    QCOMPARE(fileBytes(root / "TAV51" / "TAVRIN.SFG"), development);
    QCOMPARE(fileBytes(root / "pls51" / "TAVRIN.SFG"), development);
    QVERIFY(!std::filesystem::exists(root / "PLS51"));
    QVERIFY(!std::filesystem::exists(root / "TAV96"));
    QVERIFY2(!f->port.isOpen(), "saving while OFFLINE must not open the port");
    QVERIFY(!f->window->link().OnlineMode);
    QVERIFY(f->prompter.shown().empty());
    // No device was chosen: the port table is left as it was.
    QVERIFY(!std::filesystem::exists(root / "Support" / "ports"));
}

void tst_SetupComm::saveWithAnInvalidPortChangesNothing() {
    goOnline();
    // Read before the window opens, so a refused Save can be shown to leave the file byte for byte
    // as it was.
    const QByteArray before = fileBytes(settingsFile());
    CommWindow w(*f);
    QVERIFY(w.show());
    w.typePort("abc");
    f->prompter.answer(link::Answer::Ok);

    w.click("cmdSave");

    // The range check runs before anything is written: the box appears, the window stays open with
    // focus in the port box, and the link is left ONLINE.
    QCOMPARE(boxesShown(*f), QStringList{describe(rangeBox())});
    QVERIFY(w.window.isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.box()));
    QCOMPARE(fileBytes(settingsFile()), before);
    QVERIFY(f->port.isOpen());
    QVERIFY(f->window->link().OnlineMode);
}

void tst_SetupComm::saveWhileOnlineReopensTheLinkWithTheNewSettings() {
    goOnline();
    CommWindow w(*f);
    QVERIFY(w.show());
    w.typePort("5");
    w.speed(1)->setChecked(true);
    // Clearing the wire leaves only the Save's own traffic for the sentBytes check below.
    f->port.clearWire();

    w.click("cmdSave");

    QVERIFY(!w.window.isVisible());
    QCOMPARE(fileBytes(settingsFile()), QByteArray("5, 19200 \r\n"));
    QVERIFY(f->port.isOpen());
    QCOMPARE(f->port.portNumber(), 5);
    // Speed 19200 is passed to the port as "19200,n,8,1".
    QCOMPARE(QString::fromStdString(f->port.settings()), QString("19200,n,8,1"));
    QVERIFY(f->window->link().OnlineMode);
    QCOMPARE(f->find<QLabel>("MODE")->text(), QString("ONLINE"));
    // The close released the board (0xFF) before the reopen probed it (0xFF).
    QCOMPARE(f->port.sentBytes(), (std::vector<std::uint8_t>{0xFF, 0xFF}));
}

void tst_SetupComm::failedReopenKeepsTheWindowOpenAndShowsOffline() {
    goOnline();
    CommWindow w(*f);
    QVERIFY(w.show());
    w.typePort("6");
    // The reopen fails with error 8005. The settings were already written by then, since the file
    // holds "6, 9600" afterwards.
    f->port.failNextOpen({8005, "VARNOX.RSComm", "Port already open"});
    f->prompter.answer(link::Answer::Ok);

    w.click("cmdSave");

    QCOMPARE(boxesShown(*f).size(), 1);
    // describe puts the title first, so this checks both the box's title and its error number.
    QVERIFY(boxesShown(*f)[0].startsWith("Comm Port Error | Error Number = 8005"));
    QVERIFY(w.window.isVisible());
    QCOMPARE(fileBytes(settingsFile()), QByteArray("6, 9600 \r\n"));
    QVERIFY(!f->port.isOpen());
    QVERIFY(!f->window->link().OnlineMode);
    QCOMPARE(f->find<QLabel>("MODE")->text(), QString("OFFLINE"));
}

void tst_SetupComm::writeErrorKeepsTheWindowOpen() {
    goOnline();
    // A folder where the file should be: the file cannot be written.
    std::filesystem::create_directories(f->folder.path() / "TAV96" / "TAVRIN.SFG");
    CommWindow w(*f);
    QVERIFY(w.show());
    w.typePort("4");
    f->prompter.answer(link::Answer::Ok);

    w.click("cmdSave");

    // Error 75 is titled "SetupComm". The link was closed before the failed write and stays
    // closed, so the main window reads OFFLINE.
    QCOMPARE(boxesShown(*f),
             QStringList{describe(errorBox("75\r\n\r\nPath/File access error", "SetupComm"))});
    QVERIFY(w.window.isVisible());
    QVERIFY(!f->port.isOpen());
    QCOMPARE(f->find<QLabel>("MODE")->text(), QString("OFFLINE"));

    // A second Save, once the fault is gone, still reopens the link it found ONLINE.
    std::filesystem::remove(f->folder.path() / "TAV96" / "TAVRIN.SFG");
    w.click("cmdSave");

    QVERIFY(!w.window.isVisible());
    // Port 4 writes "3\r\n", again the number minus one. TAV96 gets the file here because the
    // folder now exists.
    QCOMPARE(fileBytes(f->folder.path() / "TAV96" / "TAVRIN.SFG"), QByteArray("3\r\n"));
    QVERIFY(f->port.isOpen());
    QVERIFY(f->window->link().OnlineMode);
}

void tst_SetupComm::cancelWritesNothingAndLeavesTheLinkAlone_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Cancel clicked") << false;
    QTest::newRow("Escape") << true;
}

void tst_SetupComm::cancelWritesNothingAndLeavesTheLinkAlone() {
    QFETCH(bool, byEscape);
    goOnline();
    std::filesystem::create_directory(f->folder.path() / "TAV51");
    const QByteArray before = fileBytes(settingsFile());
    CommWindow w(*f);
    QVERIFY(w.show());
    // A typed device path is dropped on cancel just as the number is: no port table is created
    // afterwards.
    w.typeDevice("/dev/pts/77");
    // Even a number the check would refuse does not hold the window.
    w.typePort("0");
    // Clearing the wire lets the empty sentBytes check prove that cancelling sent nothing to the
    // board.
    f->port.clearWire();

    if (byEscape) {
        QTest::keyClick(w.box(), Qt::Key_Escape);
    } else {
        w.click("cmdCancel");
    }

    QVERIFY(!w.window.isVisible());
    QCOMPARE(w.window.result(), int(QDialog::Rejected));
    QCOMPARE(fileBytes(settingsFile()), before);
    QVERIFY(!std::filesystem::exists(f->folder.path() / "TAV51" / "TAVRIN.SFG"));
    QVERIFY(f->port.isOpen());
    QVERIFY(f->port.sentBytes().empty());
    QVERIFY(f->window->link().OnlineMode);
    QVERIFY(f->prompter.shown().empty());
    QVERIFY(!std::filesystem::exists(f->folder.path() / "Support" / "ports"));
}

void tst_SetupComm::portDeviceFollowsTheNumber() {
    // The port table is a folder of links named COMn. COM3 points at a USB device, while COM4 has
    // no link and shows /dev/ttyS3.
    const auto ports = f->folder.path() / "Support" / "ports";
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink("/dev/ttyUSB0", ports / "COM3");
    CommWindow w(*f);
    QVERIFY(w.show());
    auto* device = w.find<QLabel>("lblPortDevice");

    auto* chosen = w.find<QLineEdit>("txtPortDevice");

    w.typePort("3");
    QCOMPARE(device->text(), QString("COM3 = /dev/ttyUSB0"));
    QCOMPARE(chosen->text(), QString("/dev/ttyUSB0"));
    w.clickArrow("up");
    QCOMPARE(device->text(), QString("COM4 = /dev/ttyS3"));
    QCOMPARE(chosen->text(), QString("/dev/ttyS3"));
    // Once the box holds no number, the label names no device.
    w.typePort("abc");
    QCOMPARE(device->text(), QString());
}

// Whatever this machine has: the list holds each device the system reports, by what it knows.
void tst_SetupComm::deviceListShowsThePresentDevicesAndChoosingOneMapsThePort() {
    CommWindow w(*f);
    QVERIFY(w.show());
    auto* list = w.find<QComboBox>("cboPortDevice");
    // The list mirrors the system's report item by item, in the same order, with each entry
    // described the same way.
    const auto present = qtcore::presentSerialDevices();
    QCOMPARE(list->count(), int(present.size()));
    for (int i = 0; i < list->count(); ++i) {
        QCOMPARE(list->itemText(i), QString::fromStdString(qtcore::describe(present[i])));
    }
    // Nothing is chosen when the window opens, so a device is mapped only after a user picks one.
    QCOMPARE(list->currentIndex(), -1);
    // The skip comes after the count and text checks, so those still run on a machine with no
    // serial device.
    if (present.empty()) QSKIP("this machine reports no serial device to choose");

    w.typePort("42");
    // Emitting activated acts as a user's pick: the path is copied into the device box, and Save
    // then maps port 42 to it in the port table.
    list->activated(0);
    const QString path = QString::fromStdString(present[0].path.string());
    QCOMPARE(w.find<QLineEdit>("txtPortDevice")->text(), path);
    w.click("cmdSave");

    QCOMPARE(w.window.result(), int(QDialog::Accepted));
    const link::PortTable table(f->folder.path() / "Support" / "ports");
    QCOMPARE(QString::fromStdString(table.device(42).string()), path);
}

// A pseudo-terminal is never listed: its path is typed, and stays through a change of number.
void tst_SetupComm::typedDeviceIsMappedOnSaveWhateverNumberFollows() {
    CommWindow w(*f);
    QVERIFY(w.show());
    auto* chosen = w.find<QLineEdit>("txtPortDevice");
    w.typeDevice("/dev/pts/77");
    w.typePort("4");
    // Changing the number after typing a path changes the label but not the typed path. Save then
    // links COM4 to /dev/pts/77.
    QCOMPARE(chosen->text(), QString("/dev/pts/77"));
    QCOMPARE(w.find<QLabel>("lblPortDevice")->text(), QString("COM4 = /dev/ttyS3"));

    w.click("cmdSave");

    QCOMPARE(w.window.result(), int(QDialog::Accepted));
    QCOMPARE(fileBytes(settingsFile()), QByteArray("4, 9600 \r\n"));
    const auto link = f->folder.path() / "Support" / "ports" / "COM4";
    QCOMPARE(std::filesystem::read_symlink(link), std::filesystem::path("/dev/pts/77"));
}

// ---- up-down arrows ------------------------------------------------------------------------

void tst_SetupComm::arrowsStepByOneWithinTheRange_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QString>("shown");

    // Values outside the range clamp before stepping, so 0 up gives 1 and 250 down gives 99. For
    // "12.5", half rounds to even, giving 12, and up then gives 13. With no number in the box, the
    // arrows step from 7, the value loaded from the settings file.
    QTest::newRow("up") << "50"
                        << "up"
                        << "51";
    QTest::newRow("down") << "50"
                          << "down"
                          << "49";
    QTest::newRow("up at the top") << "99"
                                   << "up"
                                   << "99";
    QTest::newRow("down at the bottom") << "1"
                                        << "down"
                                        << "1";
    QTest::newRow("up below the range") << "0"
                                        << "up"
                                        << "1";
    QTest::newRow("down above the range") << "250"
                                          << "down"
                                          << "99";
    QTest::newRow("half rounds to even") << "12.5"
                                         << "up"
                                         << "13";
    // No number in the box: the arrows go on from the value they last showed (7 on load).
    QTest::newRow("no number up") << "abc"
                                  << "up"
                                  << "8";
    QTest::newRow("no number down") << ""
                                    << "down"
                                    << "6";
}

void tst_SetupComm::arrowsStepByOneWithinTheRange() {
    QFETCH(QString, typed);
    QFETCH(QString, arrow);
    QFETCH(QString, shown);
    // Loading "7" makes 7 the value the arrows last showed, which the no-number rows step from.
    writeFile(settingsFile(), "7,9600\r\n");
    CommWindow w(*f);
    QVERIFY(w.show());
    w.typePort(typed);
    QSignalSpy changed(w.find<widgets::UpDownArrows>("updCommPort"),
                       &widgets::UpDownArrows::changed);

    // clickArrow takes a C string, hence the Latin-1 conversion.
    w.clickArrow(arrow.toLatin1().constData());

    QCOMPARE(w.box()->text(), shown);
    // Each click emits exactly one change, and it carries the number now shown.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), shown.toInt());
    // Clicking an arrow leaves focus in the port box, so typing can go on at once.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.box()));
}

void tst_SetupComm::arrowsLeaveTypingUnfiltered() {
    CommWindow w(*f);
    QVERIFY(w.show());
    // 98 up gives 99, up again stays at 99, then down twice gives 97.
    w.typePort("98");
    w.clickArrow("up");
    w.clickArrow("up");
    w.clickArrow("down");
    w.clickArrow("down");
    QCOMPARE(w.box()->text(), QString("97"));

    // Typing is the box's own business: letters and out-of-range numbers stay as typed.
    QTest::keyClicks(w.box(), "x5");
    // The typed text is appended to "97" with no filtering. The next down steps from 97, the last
    // value shown, to 96.
    QCOMPARE(w.box()->text(), QString("97x5"));
    w.clickArrow("down");
    // No number in the box: the arrows step from the value they last showed.
    QCOMPARE(w.box()->text(), QString("96"));
}

QTEST_MAIN(tst_SetupComm)
#include "tst_setupcomm.moc"
