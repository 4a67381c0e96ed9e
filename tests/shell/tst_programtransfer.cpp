// File > Download Program: the questions before the dump, and the progress window it runs in.
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "../support/ProgramTestFiles.h"
#include "qtcore/QtClock.h"
#include "shell/frmDownloadProg.h"

using namespace varnox;

namespace {

// boardIdent reads seven bytes from the board's memory starting at this address. The watch reacts
// to a write at exactly this address.
constexpr int identByte = 61424;

// Builds a message box description with Ok as the default buttons. The tests compare whole
// messages, so text, title, icon and buttons must all match.
link::Message box(const std::string& text, const std::string& title, link::Icon icon,
                  link::Buttons buttons = link::Buttons::Ok) {
    return {text, title, icon, buttons};
}

const link::Message offlineQuestion =
    box("Program is Currently OFFLINE\r\n\r\nDo You Wish to Switch to ONLINE MODE to Continue?",
        "Program Offline", link::Icon::Question, link::Buttons::YesNo);
const link::Message downloadQuestion =
    box("You are about to download \"NEW.tvr\" to the R6800.\r\n\r\nDo you wish to continue?",
        "Program Download", link::Icon::Question, link::Buttons::YesNo);
const link::Message complete =
    box("Program Download Complete!", "Program Download", link::Icon::Information);
const link::Message checksumError =
    box("Checksum Error, Program Download Halted!", "Program Download", link::Icon::Warning);

// In the program memory of the R6800, 4000H-BFFFH.
const std::vector<core::HexRecord> records{
    {0x4000, testing::patternBytes(16)}, {0x5000, {1, 2, 3}}, {0x5010, {4, 5}}};

// The label's text each time the board takes the first byte of the identity area.
class IdentityWriteWatch final : public sim::BoardObserver {
public:
    // Empty until the fixture's constructor sets it. written() checks this, so a write before then
    // is ignored.
    std::function<void()> onIdentityWrite;
    void catchUp() override {}
    // Only the first identity byte triggers the callback. Writes to the other identity bytes are
    // ignored.
    void written(std::uint16_t address) override {
        if (address == identByte && onIdentityWrite) onIdentityWrite();
    }
};

// The texts the label had whenever it was painted.
class PaintedTexts final : public QObject {
public:
    QStringList texts;
    // Records the label's text on each paint event. Returning false lets the paint go ahead. The
    // cast relies on the filter being installed only on the QLabel.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) texts << static_cast<QLabel*>(watched)->text();
        return false;
    }
};

struct ProgramFixture : testing::MainWindowFixture {
    IdentityWriteWatch identityWatch;
    PaintedTexts painted;
    // What was seen from the progress window while the dump ran.
    QStringList labels;
    QString labelAtIdentity;
    QList<bool> pollActiveDuring;
    // -1 means the progress bar was never observed.
    int progressValue = -1;
    int progressMaximum = -1;
    bool paintWatched = false;

    // The window is shown so its labels can be painted. The event hook runs at each point where
    // the dump lets events run.
    ProgramFixture() {
        window->show();
        board.addCompanion(&identityWatch);
        identityWatch.onIdentityWrite = [this] {
            if (auto* label = progressLabel()) labelAtIdentity = label->text();
        };
        events.hook = [this] { watchProgressWindow(); };
    }
    // Detaches the watch so the board no longer calls into it once the fixture is destroyed.
    ~ProgramFixture() { board.removeCompanion(&identityWatch); }

    QAction* action(const QString& name) const { return find<QAction>(name); }
    QTimer* poll() const { return find<QTimer>("tmrBackgroungUpdate"); }
    shell::frmDownloadProg* progressWindow() const {
        return window->findChild<shell::frmDownloadProg*>();
    }
    QLabel* progressLabel() const {
        auto* w = progressWindow();
        return w != nullptr ? w->findChild<QLabel*>("lblWaitDisplay") : nullptr;
    }

    // Called where the dump lets events run, once per record: Timer1 is made due at once, so
    // its turn comes here instead of after a quarter second of real time.
    void watchProgressWindow() {
        auto* w = progressWindow();
        if (w == nullptr || !w->isVisible()) return;
        auto* label = progressLabel();
        // Installs the paint filter once, on the first visible turn.
        if (!paintWatched) label->installEventFilter(&painted);
        paintWatched = true;
        auto* timer1 = w->findChild<QTimer*>("Timer1");
        if (timer1->isActive()) timer1->setInterval(0);
        // Lets the zeroed Timer1 fire and update the label before its text and the bar are
        // sampled.
        QCoreApplication::processEvents();
        labels << label->text();
        pollActiveDuring << poll()->isActive();
        auto* bar = w->findChild<QProgressBar*>("prgWaitDisplay");
        progressValue = bar->value();
        progressMaximum = bar->maximum();
    }

    // The .tvr, optional .rev and .hex files make up the program set. Leaving out the .rev is what
    // makes the set incomplete.
    void writeProgramSet(bool withRevision = true) {
        folder.write("NEW.tvr", "D\r\n");
        if (withRevision) folder.write("NEW.rev", "NEWPROG 0102\r\n");
        folder.write("NEW.hex", testing::hexFile(records));
    }
    std::string boardIdent() const {
        std::string ident;
        // Turns each memory byte into a char, so a written identity reads back as "NEWPROG".
        for (int i = 0; i < 7; ++i) ident += static_cast<char>(board.memory().byte(identByte + i));
        return ident;
    }
    // The two questions answered Yes, the label recorded at the dump's own question, and OK
    // to the box that ends it.
    void answerThrough(QString* labelAtDumpQuestion) {
        prompter.answer(link::Answer::Yes);
        prompter.respond([this, labelAtDumpQuestion](const link::Message&) {
            if (auto* label = progressLabel()) *labelAtDumpQuestion = label->text();
            return link::Answer::Yes;
        });
        prompter.answer(link::Answer::Ok);
    }
};

}  // namespace

class tst_ProgramTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void noToTheOfflineQuestionEndsBeforeTheDialog();
    void dumpShowsWhereItIsWithThePollOff();
    void incompleteSetNeverOpensTheWindow();
    void declinedDownloadSendsNothing();
    void checksumFaultEndsOfflineWithThePollBackOn();
    void windowIgnoresEscapeAndCloseWhileRunning();
    void uploadModeReadsAndGoesBackToDumping();
    void qtClockPauseLetsTimersRun();
};

// Answering No to going ONLINE ends the command before any file dialog opens.
void tst_ProgramTransfer::noToTheOfflineQuestionEndsBeforeTheDialog() {
    ProgramFixture f;
    f.prompter.answer(link::Answer::No);
    f.action("mnuFileDownloadProgram")->trigger();
    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{offlineQuestion});
    QVERIFY(f.dialogs.requests().empty());
    QVERIFY(!f.window->link().OnlineMode);
}

void tst_ProgramTransfer::dumpShowsWhereItIsWithThePollOff() {
    ProgramFixture f;
    f.writeProgramSet();
    // The previous program path becomes the dialog's initial name, as checked further down.
    f.window->state().gProgramFilePath =
        QString::fromStdString((f.folder.path() / "OLD.tvr").string());
    f.dialogs.choose(f.folder.path() / "NEW.tvr");
    // This Yes answers the offline question. answerThrough then queues the answers that follow it.
    f.prompter.answer(link::Answer::Yes);  // go ONLINE
    QString labelAtDumpQuestion;
    f.answerThrough(&labelAtDumpQuestion);

    f.action("mnuFileDownloadProgram")->trigger();

    QVERIFY2(f.prompter.unexpected().empty(), f.prompter.unexpectedText().c_str());
    const auto shown = f.prompter.messages();
    QCOMPARE(shown.size(), std::size_t(4));
    QCOMPARE(shown[0], offlineQuestion);
    QCOMPARE(shown[1], downloadQuestion);
    QCOMPARE(shown[2].title, std::string("Program Download - [NEWPROG ]"));
    QCOMPARE(shown[3], complete);

    const auto& request = f.dialogs.requests().at(0);
    QCOMPARE(request.filter, std::string("Tavrin Files(*.tvr)|*.tvr|"));
    QCOMPARE(request.initialName, (f.folder.path() / "OLD.tvr").string());
    QVERIFY(request.fileMustExist);
    QCOMPARE(f.window->state().gProgramFilePath,
             QString::fromStdString((f.folder.path() / "NEW.tvr").string()));

    QCOMPARE(labelAtDumpQuestion, QString("Sending Program at Address: "));
    // Before the dump, then before each record, then after the dump.
    QCOMPARE(f.labels,
             (QStringList{"Sending Program at Address: ", "Writing to Program Address:  ",
                          "Writing to Program Address: 4000H", "Writing to Program Address: 5000H",
                          "Writing to Program Address: 5010H"}));
    QCOMPARE(f.labelAtIdentity, QString("Writing Program Ident ... "));
    QVERIFY2(f.painted.texts.contains("Writing Program Ident ... "),
             "the window was not repainted while the identity was written");
    // The bar's maximum is the total data bytes in the records, 16 + 3 + 2 = 21, and the finished
    // dump reaches it.
    QCOMPARE(f.progressMaximum, 21);
    QCOMPARE(f.progressValue, 21);

    // One entry for each event turn seen while the window was visible, and the poll was off at
    // every one of them. It must be running again afterwards.
    QCOMPARE(f.pollActiveDuring, (QList<bool>{false, false, false, false, false}));
    QVERIFY(f.poll()->isActive());
    QVERIFY(f.progressWindow() == nullptr || !f.progressWindow()->isVisible());
    QCOMPARE(f.boardIdent(), std::string("NEWPROG"));
    // 4 is the first byte of the record at 5010H, which shows the last record reached the board.
    QCOMPARE(f.board.memory().byte(0x5010), std::uint8_t(4));
    QVERIFY(f.window->link().OnlineMode);
    QCOMPARE(f.find<QLabel>("MODE")->text(), QString("ONLINE"));
}

void tst_ProgramTransfer::incompleteSetNeverOpensTheWindow() {
    ProgramFixture f;
    f.writeProgramSet(false);
    f.action("mnuViewOnline")->trigger();
    f.dialogs.choose(f.folder.path() / "NEW.tvr");
    f.prompter.answer(link::Answer::Ok);

    f.action("mnuFileDownloadProgram")->trigger();

    const auto shown = f.prompter.messages();
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].title, std::string("Program Download"));
    QVERIFY(QString::fromStdString(shown[0].text).contains("Revision File is Not Valid"));
    QVERIFY(f.labels.isEmpty());
    QVERIFY(f.progressWindow() == nullptr);
    QVERIFY(f.poll()->isActive());
}

void tst_ProgramTransfer::declinedDownloadSendsNothing() {
    ProgramFixture f;
    f.writeProgramSet();
    f.action("mnuViewOnline")->trigger();
    f.port.clearWire();
    f.dialogs.choose(f.folder.path() / "NEW.tvr");
    f.prompter.answer(link::Answer::No);

    f.action("mnuFileDownloadProgram")->trigger();

    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{downloadQuestion});
    QVERIFY(f.port.sentBytes().empty());
    QVERIFY(f.progressWindow() == nullptr);
    QVERIFY(f.window->programs().ValidProgram());  // the choice stands for another try
}

void tst_ProgramTransfer::checksumFaultEndsOfflineWithThePollBackOn() {
    ProgramFixture f;
    f.writeProgramSet();
    f.action("mnuViewOnline")->trigger();
    // The board answers the second record with a wrong checksum.
    f.board.faults().wrongSumOnRecord = 2;
    f.dialogs.choose(f.folder.path() / "NEW.tvr");
    QString labelAtDumpQuestion;
    f.answerThrough(&labelAtDumpQuestion);

    f.action("mnuFileDownloadProgram")->trigger();

    QVERIFY2(f.prompter.unexpected().empty(), f.prompter.unexpectedText().c_str());
    QCOMPARE(f.prompter.messages().back(), checksumError);
    // At least one turn was observed, and the poll was off at every turn.
    QVERIFY(!f.pollActiveDuring.isEmpty() && !f.pollActiveDuring.contains(true));
    QVERIFY(f.poll()->isActive());
    QVERIFY(!f.window->link().OnlineMode);
    QCOMPARE(f.find<QLabel>("MODE")->text(), QString("OFFLINE"));
    // The halted dump never wrote the new identity.
    QVERIFY(f.boardIdent() != "NEWPROG");
}

// The user cannot stop a dump half way: Esc and a close request leave the window up.
void tst_ProgramTransfer::windowIgnoresEscapeAndCloseWhileRunning() {
    ProgramFixture f;
    f.writeProgramSet();
    f.action("mnuViewOnline")->trigger();
    f.dialogs.choose(f.folder.path() / "NEW.tvr");
    int tries = 0;
    bool stayedUp = true;
    // Replaces the fixture's hook. At each event turn with a progress window present it presses
    // Esc and asks the window to close, and records whether it stayed visible.
    f.events.hook = [&] {
        auto* w = f.progressWindow();
        if (w == nullptr) return;
        ++tries;
        QTest::keyClick(w, Qt::Key_Escape);
        w->close();
        stayedUp = stayedUp && w->isVisible();
    };
    QString labelAtDumpQuestion;
    f.answerThrough(&labelAtDumpQuestion);

    f.action("mnuFileDownloadProgram")->trigger();

    // At least four turns show the attempts were made throughout the dump, not just once.
    QVERIFY(tries >= 4);
    QVERIFY(stayedUp);
    QCOMPARE(f.prompter.messages().back(), complete);
    QVERIFY(f.progressWindow() == nullptr || !f.progressWindow()->isVisible());
}

// No command opens the window for an upload; a caller that does gets the upload's labels, and
// the window dumps again the next time.
void tst_ProgramTransfer::uploadModeReadsAndGoesBackToDumping() {
    ProgramFixture f;
    f.action("mnuViewOnline")->trigger();
    core::ProgramTransfer& programs = f.window->programs();
    // The program to read is set from a freshly written file before the window is opened directly
    // in upload mode.
    programs.UploadFile(f.folder.write("UP.tvr", "4\r\n"));
    programs.setInUploadMode(true);
    f.prompter.answer(link::Answer::Ok);
    shell::frmDownloadProg window(f.window->context(), f.window.get());
    window.SetTransferMode(shell::frmDownloadProg::UploadMode);

    // exec() runs the window modally until the upload finishes. The event hook samples its labels
    // meanwhile.
    window.exec();

    QCOMPARE(f.prompter.messages().back().text, std::string("Program Upload Complete!"));
    QVERIFY(f.labels.size() > 2);
    QCOMPARE(f.labels[0], QString("Reading Program at Address: "));
    QVERIFY(f.labels.contains("Reading From Program Address: 2000H"));
    // After an upload the window's mode returns to DumpMode.
    QCOMPARE(window.transferMode(), int(shell::frmDownloadProg::DumpMode));
    QCOMPARE(window.findChild<QLabel*>("lblWaitDisplay")->text(),
             f.labels.back());  // the label keeps its text once the upload has ended
}

// wait() must process pending events. A zero-delay timer started beforehand has fired by the time
// it returns, and at least 5 ms have passed on the clock.
void tst_ProgramTransfer::qtClockPauseLetsTimersRun() {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    qtcore::QtClock clock;
    const auto before = clock.now();
    clock.wait(std::chrono::milliseconds(5));
    QVERIFY(fired);
    QVERIFY(clock.now() - before >= std::chrono::milliseconds(5));
}

QTEST_MAIN(tst_ProgramTransfer)
#include "tst_programtransfer.moc"
