// File > New, Open, Save, Save As and Exit through the real main window, with every box and
// file dialog answered from a script.
#include <QAction>
#include <QDate>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "core/SetupFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MainWindowFixture.h"

using namespace varnox;
using core::SetupFile;
using core::SetupRecord;
using link::Answer;

namespace {

// The box every unsaved-changes question is expected to match exactly, by text, title, icon and
// buttons, since tests compare whole messages with ==; New, Open, Exit and the window's close all
// show it.
const link::Message saveQuestion{"Save Changes to File?", "VARNOX", link::Icon::Warning,
                                 link::Buttons::YesNoCancel};

// Expected box when an opened file carries another version tag. The tag is spliced into fixed text
// with \r\n breaks, and all of it takes part in the == comparison, so one changed character fails
// the tests.
link::Message versionQuestion(const std::string& tag) {
    return {"File created by set-up program version: " + tag +
                "\r\nData tables may not be properly aligned.\r\n\r\nDo you wish to continue?",
            "VARNOX", link::Icon::Information, link::Buttons::YesNoCancel};
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString qs(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Failure text for QVERIFY2, such as "1 boxes:\n  VARNOX: Save Changes to File?", so a failed
// check shows every box the program put up.
QString describe(const std::vector<link::Message>& messages) {
    QString text = QString::number(messages.size()) + " boxes:";
    for (const auto& m : messages) text += "\n  " + qs(m.title) + ": " + qs(m.text);
    return text;
}

// A record carrying the tag VARNOX_R1.1.0, which differs from the VARNOX_R1.2.4 that a save
// writes, so opening it always raises the version question. ParamValue[54] = 60 lets a test see
// that saving keeps the loaded values.
SetupRecord olderRecord() {
    SetupRecord record = core::defaultSetupRecord();
    record.VersionTag = "VARNOX_R1.1.0";
    record.ParamValue[54] = 60;
    return record;
}

// A record with the current tag that differs from the default in three fields, so opening it
// visibly replaces the record. ParamValue[54] keeps its default, which newAsksAboutChanges reads
// back from disk as 75.
SetupRecord goodRecord() {
    SetupRecord record = core::defaultSetupRecord();
    record.ParamValue[12] = 123456;
    record.Setpoint[1] = 300;
    record.ChannelCount = 6;
    return record;
}

// Grows or cuts both parallel row vectors to `rows`. Added rows get "W2000" and 77, so they can be
// told apart from the empty rows the program pads with when it opens the file.
SetupRecord withRows(int rows) {
    SetupRecord record = core::defaultSetupRecord();
    record.ParamAddress.resize(rows, "W2000");
    record.ParamValue.resize(rows, 77);
    return record;
}

// Writes `value` little-endian into four bytes from `at`: 1 becomes 01 00 00 00 and 0xFFFFFFFF
// becomes four FF bytes. The caller must keep at + 4 within the string, because operator[] does
// not check.
void putLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The file and whatever else in its folder bears its name, such as a temporary copy.
int filesNamedAfter(const std::filesystem::path& file) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // The bool adds 1 for each match, so "exit.sdt" next to "exit.sdt.tmp" counts 2, while
        // "exit" alone does not match "exit.sdt".
        count += entry.path().filename().string().starts_with(file.filename().string());
    }
    return count;
}

}  // namespace

// Drives the main window through its menu actions. Dialog answers and message-box answers are
// queued on the fixture before each trigger and used in that order. The *_data slots feed rows to
// the slot of the same name.
class tst_SetupFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsUntitledAndExitsWithoutAsking();
    void newThenSaveRunsSaveAs();
    void openSameVersionReplacesTheRecord();
    void openOtherVersionAnsweredYes();
    void openOtherVersionAnsweredNoStartsOver_data();
    void openOtherVersionAnsweredNoStartsOver();
    void openOtherVersionAnsweredCancel();
    void openedRowsAreResizedTo78_data();
    void openedRowsAreResizedTo78();
    void newAsksAboutChanges_data();
    void newAsksAboutChanges();
    void exitWithChanges_data();
    void exitWithChanges();
    void failedSaveKeepsOldFileAndUnsavedState();
    void failedSaveAsKeepsTheOldName();
    void failedSaveAtNewKeepsTheChanges();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();

private:
    shell::ProgramState& state() { return f->window->state(); }
    QString caption() const { return f->window->windowTitle(); }
    void trigger(const char* name);
    std::filesystem::path writeSetup(const std::string& name, const SetupRecord& record);
    // Opens a file of this version, answering no question.
    std::filesystem::path openGoodFile();

    // Built in init and dropped in cleanup. QtTest runs both around every slot and every data row,
    // so no window, folder or queued answer carries from one case to the next.
    std::unique_ptr<testing::MainWindowFixture> f;
};

void tst_SetupFiles::init() {
    f = std::make_unique<testing::MainWindowFixture>();
    // The window must be shown so that Exit can be checked by isVisible() turning false.
    f->window->show();
}

void tst_SetupFiles::cleanup() {
    // If leftovers remain, QVERIFY2 returns before reset; the stale fixture is then destroyed when
    // the next init assigns a new one.
    QVERIFY2(f->leftovers().empty(), f->leftovers().c_str());
    f.reset();
}

void tst_SetupFiles::trigger(const char* name) {
    auto* action = f->find<QAction>(name);
    // QVERIFY2 returns only from this helper, so a missing action is reported while the calling
    // test goes on.
    QVERIFY2(action, name);
    action->trigger();
}

std::filesystem::path tst_SetupFiles::writeSetup(const std::string& name,
                                                 const SetupRecord& record) {
    // Overwrites any earlier file of that name in the fixture's folder.
    const auto file = f->folder.path() / name;
    testing::writeFile(file, SetupFile::encode(record));
    return file;
}

std::filesystem::path tst_SetupFiles::openGoodFile() {
    const auto file = writeSetup("good.sdt", goodRecord());
    f->dialogs.choose(file);
    trigger("mnuFileOpen");
    // Clearing the record of boxes means later checks count only the boxes their own steps raise.
    f->prompter.clear();
    return file;
}

void tst_SetupFiles::startsUntitledAndExitsWithoutAsking() {
    QCOMPARE(caption(), QString("VARNOX - [unnamed]"));
    // Before any file is named, the path holds the folder plus the *.sdt pattern, which the Open
    // dialog gets as its initial name.
    QCOMPARE(state().gFileNamePath(), qs(f->folder.path() / "*.sdt"));
    QVERIFY(state().SetupUntitled());
    QVERIFY(state().CurrentSetup() == core::defaultSetupRecord());
    QVERIFY(state().SavedSetup() == core::defaultSetupRecord());

    // CurrentSetup equals SavedSetup, so Exit closes without the save question.
    trigger("mnuFileExit");

    QVERIFY(!f->window->isVisible());
    QVERIFY2(f->prompter.shown().empty(), qPrintable(describe(f->prompter.messages())));
}

void tst_SetupFiles::newThenSaveRunsSaveAs() {
    const auto file = f->folder.path() / "line 3.sdt";
    f->dialogs.choose(file);

    trigger("mnuFileNew");
    // Still untitled after New, so Save falls through to the Save As dialog, answered with the
    // queued path containing a space.
    trigger("mnuFileSave");

    QCOMPARE(f->dialogs.requests().size(), 1u);
    const widgets::FileDialogRequest& request = f->dialogs.requests()[0];
    QVERIFY(request.kind == widgets::FileDialogRequest::Kind::Save);
    QCOMPARE(qs(request.filter), QString("Setup Files(*.sdt)|*.sdt|"));
    QCOMPARE(request.filterIndex, 1);
    QVERIFY(request.overwritePrompt);
    QVERIFY(request.hideReadOnly);
    QVERIFY(request.initialName.empty());
    // 895 bytes is the encoded size of the default record.
    QCOMPARE(testing::readFile(file).size(), 895u);
    QVERIFY(testing::readFile(file) == SetupFile::encode(core::defaultSetupRecord()));
    QCOMPARE(caption(), QString("VARNOX - [line 3.sdt]"));
    QCOMPARE(state().gFileNameTitle(), QString("line 3.sdt"));
    QCOMPARE(state().gFileNamePath(), qs(file));
    QVERIFY(!state().SetupUntitled());

    // Titled now: Save writes straight to the file.
    state().document().setParameter(54, 90);
    // Still one dialog request proves this Save used no dialog.
    trigger("mnuFileSave");
    QCOMPARE(f->dialogs.requests().size(), 1u);
    QCOMPARE(SetupFile::decode(testing::readFile(file))->ParamValue[54], 90);
    QVERIFY(state().SavedSetup() == state().CurrentSetup());

    // A name typed without an extension is kept as typed.
    f->dialogs.choose(f->folder.path() / "backup");
    trigger("mnuFileSaveAs");
    QVERIFY(std::filesystem::exists(f->folder.path() / "backup"));
    QVERIFY(!std::filesystem::exists(f->folder.path() / "backup.sdt"));
    QCOMPARE(caption(), QString("VARNOX - [backup]"));
    QVERIFY2(f->prompter.shown().empty(), qPrintable(describe(f->prompter.messages())));
}

void tst_SetupFiles::openSameVersionReplacesTheRecord() {
    const auto file = writeSetup("good.sdt", goodRecord());
    // The spy is attached before Open, so the count at the end covers only this Open.
    QSignalSpy replaced(&state(), &shell::ProgramState::workingSetupChanged);
    // Cleared first, so the later check proves Open set it.
    state().SetupReplaced = false;
    // Dates from before and after the Open: gUploadNOW may start with either, in the system short
    // format, so the check holds if midnight passes during the Open.
    const QDate before = QDate::currentDate();
    f->dialogs.choose(file);

    trigger("mnuFileOpen");

    const QDate after = QDate::currentDate();
    QVERIFY2(f->prompter.shown().empty(), qPrintable(describe(f->prompter.messages())));
    const widgets::FileDialogRequest& request = f->dialogs.requests().at(0);
    QVERIFY(request.kind == widgets::FileDialogRequest::Kind::Open);
    QCOMPARE(qs(request.filter), QString("Setup Files(*.sdt)|*.sdt|"));
    QCOMPARE(request.filterIndex, 1);
    QVERIFY(request.fileMustExist);
    QVERIFY(request.hideReadOnly);
    QCOMPARE(qs(request.initialName), qs(f->folder.path() / "*.sdt"));

    QVERIFY(state().CurrentSetup() == goodRecord());
    QVERIFY(state().SavedSetup() == goodRecord());
    QCOMPARE(caption(), QString("VARNOX - [good.sdt]"));
    QCOMPARE(state().gFileNamePath(), qs(file));
    QCOMPARE(state().gFileNameTitle(), QString("good.sdt"));
    QVERIFY(!state().SetupUntitled());
    QVERIFY(state().SetupReplaced);
    QCOMPARE(replaced.count(), 1);
    const QLocale locale = QLocale::system();
    QVERIFY2(state().gUploadNOW.startsWith(locale.toString(before, QLocale::ShortFormat)) ||
                 state().gUploadNOW.startsWith(locale.toString(after, QLocale::ShortFormat)),
             qPrintable(state().gUploadNOW));

    // The next Open starts at the current file; cancelling it changes nothing.
    f->dialogs.cancel();
    trigger("mnuFileOpen");
    // Once a file is open, the dialog starts at that file instead of the *.sdt pattern.
    QCOMPARE(qs(f->dialogs.requests().at(1).initialName), qs(file));
    QCOMPARE(caption(), QString("VARNOX - [good.sdt]"));
    QCOMPARE(replaced.count(), 1);

    trigger("mnuFileExit");
    QVERIFY(!f->window->isVisible());
    QVERIFY2(f->prompter.shown().empty(), qPrintable(describe(f->prompter.messages())));
}

void tst_SetupFiles::openOtherVersionAnsweredYes() {
    const auto file = writeSetup("old.sdt", olderRecord());
    f->dialogs.choose(file);
    f->prompter.answer(Answer::Yes);

    trigger("mnuFileOpen");

    // Exactly one box: the version question, answered Yes, with no save question, since nothing
    // had changed yet.
    QVERIFY2(f->prompter.messages() == std::vector{versionQuestion("VARNOX_R1.1.0")},
             qPrintable(describe(f->prompter.messages())));
    QVERIFY(state().CurrentSetup() == olderRecord());
    QCOMPARE(caption(), QString("VARNOX - [old.sdt]"));

    // Nothing converted, but the old tag counts as a change until saved.
    f->prompter.clear();
    // Cancel at the save question keeps the program running.
    f->prompter.answer(Answer::Cancel);
    trigger("mnuFileExit");
    QVERIFY(f->window->isVisible());
    QVERIFY(f->prompter.messages() == std::vector{saveQuestion});

    f->prompter.clear();
    // Titled, so Save writes to old.sdt directly. The file gets the current tag while the loaded
    // ParamValue[54] of 60 stays as it was.
    trigger("mnuFileSave");
    QCOMPARE(qs(SetupFile::decode(testing::readFile(file))->VersionTag), QString("VARNOX_R1.2.4"));
    QCOMPARE(SetupFile::decode(testing::readFile(file))->ParamValue[54], 60);
    trigger("mnuFileExit");
    QVERIFY(!f->window->isVisible());
    QVERIFY2(f->prompter.shown().empty(), qPrintable(describe(f->prompter.messages())));
}

void tst_SetupFiles::openOtherVersionAnsweredNoStartsOver_data() {
    QTest::addColumn<bool>("changed");
    QTest::newRow("record unchanged") << false;
    QTest::newRow("record changed") << true;
}

void tst_SetupFiles::openOtherVersionAnsweredNoStartsOver() {
    QFETCH(bool, changed);
    const auto older = writeSetup("old.sdt", olderRecord());
    const auto good = writeSetup("good.sdt", goodRecord());
    if (changed) state().document().setParameter(54, 90);
    // Boxes expected in the order the answers are queued: the save question answered No (only when
    // changed), then the version question answered No, which makes Open start over with a second
    // dialog.
    std::vector<link::Message> expected;
    if (changed) {
        f->prompter.answer(Answer::No);
        expected.push_back(saveQuestion);
    }
    f->dialogs.choose(older);
    f->prompter.answer(Answer::No);
    expected.push_back(versionQuestion("VARNOX_R1.1.0"));
    // Still different from the saved copy, so the question comes again.
    if (changed) {
        f->prompter.answer(Answer::No);
        expected.push_back(saveQuestion);
    }
    f->dialogs.choose(good);

    trigger("mnuFileOpen");

    QVERIFY2(f->prompter.messages() == expected, qPrintable(describe(f->prompter.messages())));
    // Two Open dialogs: the one for old.sdt, refused at the version question, and the one for
    // good.sdt.
    QCOMPARE(f->dialogs.requests().size(), 2u);
    QVERIFY(state().CurrentSetup() == goodRecord());
    QCOMPARE(caption(), QString("VARNOX - [good.sdt]"));
}

void tst_SetupFiles::openOtherVersionAnsweredCancel() {
    const auto good = openGoodFile();
    state().document().setParameter(54, 90);
    const SetupRecord working = state().CurrentSetup();
    // No answers the save question that Open asks first, because of the change made to
    // ParamValue[54].
    f->prompter.answer(Answer::No);
    f->dialogs.choose(writeSetup("old.sdt", olderRecord()));
    // Cancel at the version question abandons the Open: the changed working record, the saved copy
    // and the file name all stay.
    f->prompter.answer(Answer::Cancel);

    trigger("mnuFileOpen");

    QVERIFY2(
        f->prompter.messages() == (std::vector{saveQuestion, versionQuestion("VARNOX_R1.1.0")}),
        qPrintable(describe(f->prompter.messages())));
    QVERIFY(state().CurrentSetup() == working);
    QVERIFY(state().SavedSetup() == goodRecord());
    QCOMPARE(caption(), QString("VARNOX - [good.sdt]"));
    QCOMPARE(state().gFileNamePath(), qs(good));
    QCOMPARE(state().gFileNameTitle(), QString("good.sdt"));
}

void tst_SetupFiles::openedRowsAreResizedTo78_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("older file, 40 rows") << 40;
    QTest::newRow("longer file, 80 rows") << 80;
}

void tst_SetupFiles::openedRowsAreResizedTo78() {
    QFETCH(int, rows);
    const SetupRecord inFile = withRows(rows);
    f->dialogs.choose(writeSetup("rows.sdt", inFile));

    trigger("mnuFileOpen");

    const SetupRecord& current = state().CurrentSetup();
    QCOMPARE(current.ParamAddress.size(), 78u);
    QCOMPARE(current.ParamValue.size(), 78u);
    for (int row = 0; row < 78; ++row) {
        const bool inTheFile = row < rows;
        // Rows past the file's end are padded with "" and 0, not the "W2000" and 77 of withRows.
        // With 80 rows, rows 78 and 79 are dropped.
        QCOMPARE(qs(current.ParamAddress[row]), inTheFile ? qs(inFile.ParamAddress[row]) : "");
        QCOMPARE(current.ParamValue[row], inTheFile ? inFile.ParamValue[row] : 0);
    }
    // The saved copy is the resized record, so an Open by itself leaves nothing unsaved.
    QVERIFY(state().SavedSetup() == current);
    QCOMPARE(caption(), QString("VARNOX - [rows.sdt]"));
}

void tst_SetupFiles::newAsksAboutChanges_data() {
    QTest::addColumn<int>("answer");
    // Rows hold the Answer cast to int; the test casts it back before queueing it.
    QTest::newRow("Cancel") << static_cast<int>(Answer::Cancel);
    QTest::newRow("No") << static_cast<int>(Answer::No);
    QTest::newRow("Yes") << static_cast<int>(Answer::Yes);
}

void tst_SetupFiles::newAsksAboutChanges() {
    QFETCH(int, answer);
    const auto good = openGoodFile();
    state().document().setParameter(54, 90);
    f->prompter.answer(static_cast<Answer>(answer));

    trigger("mnuFileNew");

    QVERIFY(f->prompter.messages() == std::vector{saveQuestion});
    const int valueOnDisk = SetupFile::decode(testing::readFile(good))->ParamValue[54];
    // Only Yes writes to good.sdt, with no dialog since it is titled. No and Cancel leave the file
    // at goodRecord's default of 75.
    QCOMPARE(valueOnDisk, answer == static_cast<int>(Answer::Yes) ? 90 : 75);
    if (answer == static_cast<int>(Answer::Cancel)) {
        QCOMPARE(state().CurrentSetup().ParamValue[54], 90);
        QCOMPARE(caption(), QString("VARNOX - [good.sdt]"));
        QVERIFY(!state().SetupUntitled());
        return;
    }
    QVERIFY(state().CurrentSetup() == core::defaultSetupRecord());
    QVERIFY(state().SavedSetup() == core::defaultSetupRecord());
    QCOMPARE(caption(), QString("VARNOX - [unnamed]"));
    QVERIFY(state().SetupUntitled());
    // The Open dialog still starts at the last file.
    QCOMPARE(state().gFileNamePath(), qs(good));
    QCOMPARE(state().gFileNameTitle(), QString("good.sdt"));
}

void tst_SetupFiles::exitWithChanges_data() {
    // The same Cancel, No and Yes rows as for New.
    newAsksAboutChanges_data();
}

void tst_SetupFiles::exitWithChanges() {
    QFETCH(int, answer);
    QSignalSpy ended(f->window.get(), &shell::frmMDIMain::programEnded);
    const auto file = f->folder.path() / "exit.sdt";
    state().document().setParameter(54, 90);
    f->prompter.answer(static_cast<Answer>(answer));
    // The program starts untitled, so Yes leads to the Save As dialog, answered with exit.sdt.
    if (answer == static_cast<int>(Answer::Yes)) f->dialogs.choose(file);

    trigger("mnuFileExit");

    QVERIFY(f->prompter.messages() == std::vector{saveQuestion});
    if (answer == static_cast<int>(Answer::Cancel)) {
        QVERIFY(f->window->isVisible());
        QCOMPARE(ended.count(), 0);
        QCOMPARE(state().CurrentSetup().ParamValue[54], 90);
        // With another Cancel queued, closing the window directly is refused as well, so close()
        // returns false.
        f->prompter.answer(Answer::Cancel);
        QVERIFY(!f->window->close());
        return;
    }
    QVERIFY(!f->window->isVisible());
    QCOMPARE(ended.count(), 1);
    if (answer == static_cast<int>(Answer::Yes)) {
        QCOMPARE(SetupFile::decode(testing::readFile(file))->ParamValue[54], 90);
    } else {
        // Answering No writes nothing, not even a temporary file.
        QCOMPARE(filesNamedAfter(file), 0);
    }
}

void tst_SetupFiles::failedSaveKeepsOldFileAndUnsavedState() {
    // A file of another version: its tag alone keeps it unsaved until a save succeeds.
    const auto file = writeSetup("old.sdt", olderRecord());
    const std::string old = testing::readFile(file);
    f->dialogs.choose(file);
    f->prompter.answer(Answer::Yes);
    trigger("mnuFileOpen");
    state().document().setParameter(55, 200);
    f->prompter.clear();
    // Ok answers the error box that the failing save raises.
    f->prompter.answer(Answer::Ok);
    {
        // Room for less than the record, as on a full disk.
        testing::FileSizeLimit limit(100);
        trigger("mnuFileSave");
    }

    QCOMPARE(f->prompter.shown().size(), 1u);
    const link::Message box = f->prompter.messages().at(0);
    QVERIFY2(qs(box.text).startsWith("Cannot save the set-up file " + qs(file)),
             qPrintable(qs(box.text)));
    QCOMPARE(qs(box.title), QString("VARNOX"));
    QVERIFY(box.icon == link::Icon::Critical);
    QVERIFY(box.buttons == link::Buttons::Ok);
    // A failed save must leave the old bytes in place and no temporary file beside them; the count
    // of 1 is the file itself.
    QVERIFY2(testing::readFile(file) == old, "the old file was damaged");
    QCOMPARE(filesNamedAfter(file), 1);
    QCOMPARE(qs(state().CurrentSetup().VersionTag), QString("VARNOX_R1.1.0"));
    // Neither the tag nor the saved copy moves, so the record still counts as unsaved.
    QVERIFY(state().SavedSetup() == olderRecord());
    QCOMPARE(caption(), QString("VARNOX - [old.sdt]"));

    // Still unsaved with the value put back: Exit asks.
    state().document().setParameter(55, olderRecord().ParamValue[55]);
    f->prompter.clear();
    f->prompter.answer(Answer::No);
    trigger("mnuFileExit");
    QVERIFY(f->prompter.messages() == std::vector{saveQuestion});
    QVERIFY(!f->window->isVisible());
}

void tst_SetupFiles::failedSaveAsKeepsTheOldName() {
    const auto good = openGoodFile();
    state().document().setParameter(54, 90);
    // The subfolder "missing" does not exist, so writing there fails and raises the Critical box
    // answered Ok.
    f->dialogs.choose(f->folder.path() / "missing" / "new.sdt");
    f->prompter.answer(Answer::Ok);

    trigger("mnuFileSaveAs");

    QCOMPARE(f->prompter.shown().size(), 1u);
    QVERIFY(f->prompter.messages()[0].icon == link::Icon::Critical);
    QVERIFY(qs(f->prompter.messages()[0].text).startsWith("Cannot save the set-up file "));
    QCOMPARE(caption(), QString("VARNOX - [good.sdt]"));
    QCOMPARE(state().gFileNamePath(), qs(good));
    QCOMPARE(state().gFileNameTitle(), QString("good.sdt"));
    QVERIFY(state().SavedSetup() == goodRecord());

    // Save goes to the file the caption shows.
    trigger("mnuFileSave");
    // Two requests: the Open and the failed Save As. Save itself needs no dialog.
    QCOMPARE(f->dialogs.requests().size(), 2u);
    QCOMPARE(SetupFile::decode(testing::readFile(good))->ParamValue[54], 90);
}

void tst_SetupFiles::failedSaveAtNewKeepsTheChanges() {
    state().document().setParameter(54, 90);
    // Yes at New's save question opens Save As on the untitled record, into a folder that does not
    // exist.
    f->prompter.answer(Answer::Yes);
    f->dialogs.choose(f->folder.path() / "missing" / "new.sdt");
    f->prompter.answer(Answer::Ok);

    trigger("mnuFileNew");

    QCOMPARE(f->prompter.shown().size(), 2u);
    QVERIFY(f->prompter.messages()[0] == saveQuestion);
    QVERIFY(f->prompter.messages()[1].icon == link::Icon::Critical);
    // The failed save abandons New: the change stays, the record is still untitled, and the name
    // keeps the *.sdt pattern.
    QCOMPARE(state().CurrentSetup().ParamValue[54], 90);
    QVERIFY(state().SetupUntitled());
    QCOMPARE(state().gFileNamePath(), qs(f->folder.path() / "*.sdt"));
    QCOMPARE(caption(), QString("VARNOX - [unnamed]"));

    // Untitled still: Save runs Save As.
    f->dialogs.cancel();
    trigger("mnuFileSave");
    QVERIFY(f->dialogs.requests().back().kind == widgets::FileDialogRequest::Kind::Save);
    // Two requests: the failed Save As and this cancelled one.
    QCOMPARE(f->dialogs.requests().size(), 2u);
}

void tst_SetupFiles::damagedFileIsRefused_data() {
    // Each damaged row starts from a whole valid encoding, so only the change its name gives makes
    // it bad.
    const std::string whole = SetupFile::encode(goodRecord());
    std::string countFourBillion = whole;
    putLe32(countFourBillion, 17, 0xFFFFFFFF);
    std::string lowerBoundOne = whole;
    putLe32(lowerBoundOne, 21, 1);

    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // Cut to its first 700 bytes.
    QTest::newRow("truncated") << QByteArray::fromStdString(whole.substr(0, 700));
    QTest::newRow("element count 0xFFFFFFFF") << QByteArray::fromStdString(countFourBillion);
    QTest::newRow("lower bound 1") << QByteArray::fromStdString(lowerBoundOne);
}

void tst_SetupFiles::damagedFileIsRefused() {
    QFETCH(QByteArray, bytes);
    const auto good = openGoodFile();
    // Sentinel values, so the checks at the end prove a refused file neither stamps gUploadNOW nor
    // sets SetupReplaced.
    state().gUploadNOW = "before";
    state().SetupReplaced = false;
    QSignalSpy replaced(&state(), &shell::ProgramState::workingSetupChanged);
    const auto bad = f->folder.path() / "bad.sdt";
    testing::writeFile(bad, bytes.toStdString());
    f->dialogs.choose(bad);
    // Ok answers the error box. Any version question would make the box count at the end fail.
    f->prompter.answer(Answer::Ok);

    trigger("mnuFileOpen");

    QCOMPARE(f->prompter.shown().size(), 1u);
    const link::Message box = f->prompter.messages().at(0);
    QVERIFY2(qs(box.text).startsWith("Cannot open the set-up file " + qs(bad)),
             qPrintable(qs(box.text)));
    QCOMPARE(qs(box.title), QString("VARNOX"));
    QVERIFY(box.buttons == link::Buttons::Ok);
    QVERIFY(state().CurrentSetup() == goodRecord());
    QVERIFY(state().SavedSetup() == goodRecord());
    QCOMPARE(caption(), QString("VARNOX - [good.sdt]"));
    QCOMPARE(state().gFileNamePath(), qs(good));
    QCOMPARE(state().gFileNameTitle(), QString("good.sdt"));
    QCOMPARE(state().gUploadNOW, QString("before"));
    QVERIFY(!state().SetupReplaced);
    QCOMPARE(replaced.count(), 0);
}

// QTEST_MAIN supplies main, which creates the application and runs the slots. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_SetupFiles)
#include "tst_setupfiles.moc"
