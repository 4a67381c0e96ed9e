// Upload, download and the shift data export from the main window's File menu.
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "core/Journal.h"
#include "core/SetupRecord.h"
#include "core/Snapshots.h"
#include "shell/frmProcessing.h"
#include "sim/LimitSwitch.h"
#include "widgets/ServiceLoop.h"

using namespace varnox;

namespace {

// Builds the Yes/No question box with the Question icon that the prompter is expected to record.
link::Message question(const std::string& text, const std::string& title) {
    return {text, title, link::Icon::Question, link::Buttons::YesNo};
}

// The texts use \r\n line breaks and are compared exactly, so any change of wording or breaks
// fails the tests.
const link::Message uploadQuestion = question(
    "You are about to Upload Data from the PLC\r\n\r\nDo You Wish to Continue?", "Data Upload");
const link::Message downloadQuestion = question(
    "You are about to Download Data to the PLC\r\n\r\nDo You Wish to Continue?", "Data Download");
const link::Message offlineQuestion = question(
    "Program is Currently OFFLINE\r\n\r\nDo You Wish to Switch to ONLINE MODE to Continue?",
    "Program Offline");
// The closing warning after a transfer fails, with an OK button only.
const link::Message errorBox{"Error Processing Request\r\n\r\nProcess Not Complete", "VARNOX",
                             link::Icon::Warning, link::Buttons::Ok};

// Adds a simulated limit switch on the fixture's board and clock, so tests can see whether a
// transfer programmed its channels, and shows the main window.
struct TransferFixture : testing::MainWindowFixture {
    sim::LimitSwitch pls{board, clock};

    TransferFixture() { window->show(); }
    QAction* action(const QString& name) const { return find<QAction>(name); }
    // What the progress window showed when it closed.
    QString lastLabel;
    int lastValue = -1;
    int lastMaximum = -1;

    // Installs an events hook that copies the progress window's label, bar value and bar maximum
    // on each call while that window exists. The values kept are those from the last call before
    // the window went away.
    void watchProgressWindow() {
        events.hook = [this] {
            if (auto* w = window->findChild<shell::frmProcessing*>()) {
                lastLabel = w->findChild<QLabel*>("lblProcessing")->text();
                lastValue = w->findChild<QProgressBar*>("prgProcessing")->value();
                lastMaximum = w->findChild<QProgressBar*>("prgProcessing")->maximum();
            }
        };
    }
};

// The class names of the windows shown while it lives.
class WindowsShown : public QObject {
public:
    // Installed on the application, the filter sees events for every object, so the list holds any
    // window shown while this object lives.
    WindowsShown() { qApp->installEventFilter(this); }
    // Removed in the destructor, so the filter does not outlive the object that holds the list.
    ~WindowsShown() override { qApp->removeEventFilter(this); }
    QStringList windows;

protected:
    // Records only Show events of top-level widgets, by meta-object class name with its namespace.
    // It returns false so that every event still reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            windows << watched->metaObject()->className();
        }
        return false;
    }
};

}  // namespace

class tst_Transfers : public QObject {
    Q_OBJECT

private slots:
    // Sets English (United States) as the default locale before any test, so texts formatted
    // through QLocale do not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void noToTheQuestionOpensNoWindow();
    void offlineAnswerNoStopsAndYesGoesOnline();
    void uploadFillsTheRecordAndCountsAsUnsaved();
    void downloadProgramsTheBoardAndMarksTheTimingDownloaded();
    void cancelStopsTheTransferAndTheWindowsLoopWaits_data();
    void cancelStopsTheTransferAndTheWindowsLoopWaits();
    void portThatCannotOpenEndsWithTheErrorBox();
    void exportWritesTheFileAndRemembersThePath();
    void verifyDownloadsNamesTheCellThatDidNotTakeItsValue_data();
    void verifyDownloadsNamesTheCellThatDidNotTakeItsValue();
    void undoAsksNamingTheSnapshotsTimeAndWritesItBack();
};

void tst_Transfers::noToTheQuestionOpensNoWindow() {
    TransferFixture f;
    WindowsShown shown;
    // Two No answers, taken in order: the first for the upload question, the second for the
    // download question.
    f.prompter.answer(link::Answer::No);
    f.prompter.answer(link::Answer::No);
    f.action("mnuFileUploadData(0)")->trigger();
    f.action("mnuFileDownloadData(1)")->trigger();
    // Only the two questions appear; neither command went on to the offline question.
    QCOMPARE(f.prompter.messages(), (std::vector<link::Message>{uploadQuestion, downloadQuestion}));
    QCOMPARE(shown.windows, QStringList{});
    QVERIFY(!f.window->link().OnlineMode);
    QVERIFY(f.port.sentBytes().empty());
    // gUploadNOW stays empty because no upload took place; the upload test shows it filled
    // afterwards.
    QVERIFY(f.window->state().gUploadNOW.isEmpty());

    // Answered Yes, the same command opens the progress window, and the watch sees it.
    f.board.setCable(sim::Cable::Cal);
    f.action("mnuViewOnline")->trigger();
    f.prompter.answer(link::Answer::Yes);
    f.action("mnuFileUploadData(1)")->trigger();
    QCOMPARE(shown.windows, QStringList{"varnox::shell::frmProcessing"});
}

void tst_Transfers::offlineAnswerNoStopsAndYesGoesOnline() {
    TransferFixture f;
    // Yes to the download question, then No to the offline question.
    f.prompter.answer(link::Answer::Yes);
    f.prompter.answer(link::Answer::No);
    f.action("mnuFileDownloadData(0)")->trigger();
    QCOMPARE(f.prompter.messages(),
             (std::vector<link::Message>{downloadQuestion, offlineQuestion}));
    QVERIFY(!f.window->link().OnlineMode);
    // No limit-switch events, because the download never started.
    QVERIFY(f.pls.events().empty());

    // Cleared so that the second attempt's boxes are checked from an empty record.
    f.prompter.clear();
    f.prompter.answer(link::Answer::Yes);
    // Yes to both questions: the command switches online and goes on with the download.
    f.prompter.answer(link::Answer::Yes);
    f.action("mnuFileDownloadData(0)")->trigger();
    QVERIFY(f.window->link().OnlineMode);
    QCOMPARE(f.find<QLabel>("MODE")->text(), QString("ONLINE"));
    QCOMPARE(f.window->state().TransferRequest, 10);
    // The limit switch recorded events, so the download reached its channel commands.
    QVERIFY(!f.pls.events().empty());
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Transfers::uploadFillsTheRecordAndCountsAsUnsaved() {
    TransferFixture f;
    f.board.setCable(sim::Cable::Cal);
    f.board.memory().setCell("B58", 91);  // row 54, the reject threshold
    f.action("mnuViewOnline")->trigger();
    // Counts how often the working set-up is replaced; the whole upload must emit exactly once.
    QSignalSpy changed(&f.window->state(), &shell::ProgramState::workingSetupChanged);
    f.watchProgressWindow();
    f.prompter.answer(link::Answer::Yes);

    f.action("mnuFileUploadData(1)")->trigger();

    QCOMPARE(f.window->state().CurrentSetup().ParamValue[54], 91);
    QCOMPARE(changed.count(), 1);
    // gUploadNOW is filled by the completed upload.
    QVERIFY(!f.window->state().gUploadNOW.isEmpty());
    QCOMPARE(f.lastLabel, QString("Uploading K6230 CAL Parameters, Please Standby..."));
    // The bar's maximum is 75, and the hook last saw the bar at 29.
    QCOMPARE(f.lastMaximum, 75);
    QCOMPARE(f.lastValue, 29);  // seen before the last row; it ends at 30
    // The processing window is gone once the command returns.
    QVERIFY(f.window->findChild<shell::frmProcessing*>() == nullptr);
    // New asks to save what came from the board.
    f.prompter.answer(link::Answer::Cancel);
    // Cancel at the save question leaves the uploaded value in the working set-up.
    f.action("mnuFileNew")->trigger();
    QCOMPARE(f.prompter.messages().back().text, std::string("Save Changes to File?"));
    QCOMPARE(f.window->state().CurrentSetup().ParamValue[54], 91);
}

void tst_Transfers::downloadProgramsTheBoardAndMarksTheTimingDownloaded() {
    TransferFixture f;
    // Edits the working document directly. Parameter 12 is D1100, and setpoints 3 and 11 come out
    // as channel 3's on and off points.
    core::SetupDocument& setup = f.window->state().document();
    setup.setParameter(12, 123456);  // D1100, the current shift's good cans
    setup.setSetpoint(3, 100);
    setup.setSetpoint(11, 200);
    f.action("mnuViewOnline")->trigger();
    f.prompter.answer(link::Answer::Yes);

    f.action("mnuFileDownloadData(0)")->trigger();

    // cell returns an optional, so the comparison also checks that the cell exists.
    QCOMPARE(f.board.memory().cell("D1100"), std::optional<std::int64_t>(123456));
    QCOMPARE(QString::fromStdString(f.pls.describeChannel(3)),
             QString("ch3 single on=100 off=200"));
    QVERIFY(f.window->state().TimingDownloaded);
    // Already online, so only the download question is asked.
    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{downloadQuestion});

    // Every write of the download is journalled as the download's, the cells and the
    // limit-switch commands alike.
    const auto journal =
        core::readJournal(core::Journal::fileIn(f.folder.path() / "Support")).entries;
    QVERIFY(!journal.empty());
    const auto isDownload = [](const core::JournalEntry& e) {
        return e.source == "Download PROG Port Data" && e.result == "written";
    };
    // all_of: no entry has another source or another result.
    QVERIFY(std::all_of(journal.begin(), journal.end(), isDownload));
    // True when some entry names the parameter with that new value. The names are the cell's
    // description and the channel, whose value tells the clear-then-set sequence.
    const auto named = [&](const std::string& parameter, const std::string& value) {
        return std::any_of(journal.begin(), journal.end(), [&](const core::JournalEntry& e) {
            return e.parameter == parameter && e.newValue == value;
        });
    };
    QVERIFY(named("D1100 Current shift, total good cans", "123456"));
    QVERIFY(named("PLS channel 3", "cleared, then single setpoint ON 100 OFF 200"));
}

void tst_Transfers::cancelStopsTheTransferAndTheWindowsLoopWaits_data() {
    // Two rows: one cancels with the Cancel button, the other with the Esc key.
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc key") << true;
}

// Cancel takes effect at the next row; the open window's own reads wait meanwhile.
void tst_Transfers::cancelStopsTheTransferAndTheWindowsLoopWaits() {
    QFETCH(bool, escape);
    TransferFixture f;
    f.action("mnuViewOnline")->trigger();
    // The child window's service loop; its stepFinished count shows whether its own reads ran
    // during the transfer.
    auto* loop = f.window->childWindow()->findChild<widgets::ServiceLoop*>();
    QVERIFY(loop != nullptr);
    QSignalSpy steps(loop, &widgets::ServiceLoop::stepFinished);
    int rows = 0;
    // The hook runs during the transfer, and processEvents lets the click or key be delivered.
    // ++rows is skipped while no processing window exists, so only calls with the window open are
    // counted, and the cancel goes in at the tenth.
    f.events.hook = [&] {
        QCoreApplication::processEvents();
        auto* w = f.window->findChild<shell::frmProcessing*>();
        if (w == nullptr || ++rows != 10) return;
        if (escape) {
            QTest::keyClick(w, Qt::Key_Escape);
        } else {
            QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        }
    };
    f.prompter.answer(link::Answer::Yes);
    const int stepsBefore = steps.count();

    f.action("mnuFileDownloadData(0)")->trigger();

    // No step finished during the download: the loop waited for the transfer.
    QCOMPARE(steps.count(), stepsBefore);
    // Cancelled before the limit switch was programmed, and the timing is not marked as
    // downloaded.
    QVERIFY(f.pls.events().empty());
    QVERIFY(!f.window->state().TimingDownloaded);
    // Cancelling brings no error box, only the question asked at the start.
    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{downloadQuestion});
    f.events.hook = nullptr;
    QVERIFY(steps.wait());  // and it goes on afterwards
}

void tst_Transfers::portThatCannotOpenEndsWithTheErrorBox() {
    TransferFixture f;
    // The next port open fails with code 8002 and a message for COM1.
    f.port.failNextOpen({8002, "COM1", "Invalid port number"});
    // Four answers in order: Yes to the upload question, Yes to going online, OK to the port's
    // error box and OK to the closing error box.
    f.prompter.answer(link::Answer::Yes);
    f.prompter.answer(link::Answer::Yes);
    f.prompter.answer(link::Answer::Ok);  // the port's own box
    f.prompter.answer(link::Answer::Ok);

    f.action("mnuFileUploadData(0)")->trigger();

    const auto shown = f.prompter.messages();
    // Exactly four boxes: the third is titled Comm Port Error and the last is the closing warning.
    QCOMPARE(shown.size(), std::size_t{4});
    QCOMPARE(shown[2].title, std::string("Comm Port Error"));
    QCOMPARE(shown[3], errorBox);
}

void tst_Transfers::exportWritesTheFileAndRemembersThePath() {
    TransferFixture f;
    // Parameter 13 gets a negative value, so the file shows how signs are written.
    f.window->state().document().setParameter(13, -5);
    const auto file = f.folder.path() / "shift.txt";
    // The first dialog returns the file; the second is cancelled.
    f.dialogs.choose(file);
    f.dialogs.cancel();

    f.action("mnuFileExport")->trigger();
    // The second export is cancelled at its dialog, so the first file stays as written, and its
    // request shows that the path was remembered.
    f.action("mnuFileExport")->trigger();

    const std::string text = testing::readFile(file);
    // rfind at position 0 is a prefix test: an untitled document with an empty Date line.
    QVERIFY(text.rfind("untitled\r\nDate: \r\n \r\nCurrent Shift Data:\r\n", 0) == 0);
    // Values are written one per line, a zero as " 0" and -5 with its sign, so a non-negative
    // number takes a leading blank.
    QVERIFY(text.find("\r\n 0\r\n-5\r\n \r\n") != std::string::npos);
    // 40 line feeds in all.
    QCOMPARE(std::count(text.begin(), text.end(), '\n'), 40);
    const auto& requests = f.dialogs.requests();
    // The filter uses the pipe-separated form with a trailing pipe, and the overwrite prompt is
    // requested.
    QCOMPARE(requests[0].filter, std::string("Text Files(*.txt)|*.txt|"));
    QVERIFY(requests[0].overwritePrompt);
    QCOMPARE(requests[1].initialName, file.string());
    // No message box on either export.
    QVERIFY(f.prompter.shown().empty());
}

void tst_Transfers::verifyDownloadsNamesTheCellThatDidNotTakeItsValue_data() {
    // Two rows: verification left on as it starts, and verification turned off from the Edit menu.
    QTest::addColumn<bool>("verify");
    QTest::newRow("verified (the default)") << true;
    QTest::newRow("Verify Downloads turned off") << false;
}

// A cell that ignores writes: the verified download stops there with a box naming the row,
// the value written and the value read; the unverified one never notices.
void tst_Transfers::verifyDownloadsNamesTheCellThatDidNotTakeItsValue() {
    QFETCH(bool, verify);
    TransferFixture f;
    QAction* toggle = f.action("mnuEditVerifyDownloads");
    QVERIFY(toggle->isCheckable());
    // Both verify options start checked.
    QVERIFY(toggle->isChecked());
    QVERIFY(f.action("mnuEditVerifyUploads")->isChecked());
    // trigger flips a checkable action, and the program's VerifyDownloads flag follows it.
    if (!verify) toggle->trigger();
    QCOMPARE(toggle->isChecked(), verify);
    QCOMPARE(f.window->state().VerifyDownloads, verify);
    f.board.memory().setCell("W1108", 300);
    // W1108 holds 300 and ignores writes. Parameter 14 maps to W1108 and is set to 120.
    f.board.faults().stuckCell = sim::BoardFaults::StuckCell{1108, 2};
    f.window->state().document().setParameter(14, 120);
    f.action("mnuViewOnline")->trigger();
    bool verifiedShown = false;
    // Records whether the processing window's Verified label was visible at the last hook call.
    f.events.hook = [&] {
        if (auto* w = f.window->findChild<shell::frmProcessing*>()) {
            verifiedShown = w->findChild<QLabel*>("lblVerified")->isVisible();
        }
    };
    f.prompter.answer(link::Answer::Yes);
    // The OK answer is queued only when the not-verified box will appear.
    if (verify) f.prompter.answer(link::Answer::Ok);

    f.action("mnuFileDownloadData(0)")->trigger();

    QCOMPARE(verifiedShown, verify);
    // W1108 keeps 300 either way, because the stuck cell does not take the write.
    QCOMPARE(f.board.memory().cell("W1108"), std::optional<std::int64_t>(300));
    if (verify) {
        const auto shown = f.prompter.messages();
        QCOMPARE(shown.size(), std::size_t{2});
        QCOMPARE(shown[1].title, std::string("Download Not Verified"));
        QCOMPARE(shown[1].text,
                 std::string("The board did not take parameter 14 (Current shift rejects per "
                             "pocket #1, W1108).\r\n\r\nWritten: 120\r\nRead back: 300\r\n\r\n"
                             "The download was stopped here."));
        // Stopped at the cell, so the limit switch was never programmed.
        QVERIFY(f.pls.events().empty());
    } else {
        QCOMPARE(f.prompter.messages(), std::vector<link::Message>{downloadQuestion});
        // Without verification the download runs on through to the limit switch.
        QVERIFY(!f.pls.events().empty());
    }
}

void tst_Transfers::undoAsksNamingTheSnapshotsTimeAndWritesItBack() {
    TransferFixture f;
    const link::Message nothing{"There is no download to undo.", "Undo Last Download",
                                link::Icon::Information, link::Buttons::Ok};
    // With no snapshot yet, Undo shows only an information box.
    f.prompter.answer(link::Answer::Ok);
    f.action("mnuFileUndoDownload")->trigger();
    QCOMPARE(f.prompter.messages(), std::vector<link::Message>{nothing});

    f.board.memory().setCell("W1108", 300);
    // The board's channel 3 holds a setpoint the document lacks, so the download clears it.
    f.pls.setSingleSetpoint(3, 100, 200);
    f.window->state().document().setParameter(14, 120);
    f.action("mnuViewOnline")->trigger();
    f.prompter.clear();
    f.prompter.answer(link::Answer::Yes);
    f.action("mnuFileDownloadData(0)")->trigger();
    QCOMPARE(f.board.memory().cell("W1108"), std::optional<std::int64_t>(120));
    QCOMPARE(QString::fromStdString(f.pls.describeChannel(3)), QString("ch3 empty"));
    // The status bar names channel 0, whose pulse train cannot be read back.
    QVERIFY2(f.window->statusBar()->currentMessage().contains(
                 "channel 0's pulse train cannot be read back"),
             qPrintable(f.window->statusBar()->currentMessage()));

    // The newest snapshot in the snapshots folder for this context; its time appears in the undo
    // question.
    const auto snapshot =
        core::Snapshots(core::Snapshots::folderFor(f.window->context().places)).latest();
    QVERIFY(snapshot.has_value());
    const link::Message undoQuestion =
        question("Write back the R6830 PROG Port values the board held on " + snapshot->time +
                     ", before the last download?",
                 "Undo Last Download");
    // No comes first and leaves W1108 at 120; then Yes writes the snapshot back.
    for (const auto answer : {link::Answer::No, link::Answer::Yes}) {
        f.prompter.clear();
        f.prompter.answer(answer);
        f.action("mnuFileUndoDownload")->trigger();
        QCOMPARE(f.prompter.messages(), std::vector<link::Message>{undoQuestion});
        if (answer == link::Answer::No) {
            QCOMPARE(f.board.memory().cell("W1108"), std::optional<std::int64_t>(120));
        }
    }
    // After Yes the board has 300 and channel 3's setpoints again.
    QCOMPARE(f.board.memory().cell("W1108"), std::optional<std::int64_t>(300));
    QCOMPARE(QString::fromStdString(f.pls.describeChannel(3)),
             QString("ch3 single on=100 off=200"));
    QCOMPARE(f.window->state().CurrentSetup().ParamValue[14], 120);  // the working set-up stays
}

QTEST_MAIN(tst_Transfers)
#include "tst_transfers.moc"
