// The target board interface window: fault and comm codes with their texts and corrective
// action, the program identity on disk and in the board, the board-type effects, the
// setting rows and their writes, Reset Faults and the clock buttons, online and offline.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include "../support/MainWindowFixture.h"
#include "../support/WireDecoding.h"
#include "qtcore/DateText.h"
#include "screens/LiveWindow.h"
#include "screens/targetboard/frmTargetBoard.h"
#include "widgets/ControlNames.h"
#include "widgets/EntryBox.h"

using namespace varnox;
using widgets::indexed;

namespace {

// Drives the target board window over the in-process simulated board and checks what it shows and
// what it sends. Each test builds a TargetBoard fixture, which writes the two code files, seeds
// board memory cells and opens the window on a program set with a fixed PC clock. The test then
// changes cells, clicks controls and compares captions, texts and enabled states. It also compares
// the reads and writes decoded from the bytes sent since the last mark(). Waits go through the
// fixture's step helpers, so the window's poll keeps running while a test waits; noLink is what
// the code and advice boxes show offline.
const QString noLink = "Cannot Communicate with Target Board.";

// Silences the board once it has answered the read of one memory byte, whatever else a turn
// of the event loop goes on to read; it leaves the link when it goes.
class SilenceAfterRead final : public link::TraceSink {
public:
    // Registers itself with the link on construction, so it must outlive every turn of the loop it
    // is meant to watch.
    SilenceAfterRead(link::RSComm& link, sim::Board& board, int address)
        : m_link(link), m_board(board), m_address(address) {
        m_link.addTraceSink(this);
    }
    ~SilenceAfterRead() override { m_link.removeTraceSink(this); }
    // Copying is refused because each instance adds itself to the link and removes itself again on
    // destruction.
    SilenceAfterRead(const SilenceAfterRead&) = delete;
    SilenceAfterRead& operator=(const SilenceAfterRead&) = delete;

    // Sent bytes are paired as a high byte followed by a low byte: for 8176 = 31*256 + 240, the
    // flag is set when 240 follows 31. Any byte received while the flag holds is the board's data
    // answer, so from then on the board stays silent.
    void traced(link::Duration, link::TraceDirection direction, std::uint8_t byte) override {
        if (direction == link::TraceDirection::Received) {
            // The answer to the address low byte is the data byte.
            if (m_addressSent) m_board.faults().silent = true;
            return;
        }
        // A received byte leaves both the flag and m_lastSent untouched, so the pairing only ever
        // looks at two consecutive sent bytes.
        m_addressSent = m_lastSent * 256 + byte == m_address;
        m_lastSent = byte;
    }

private:
    link::RSComm& m_link;
    sim::Board& m_board;
    int m_address;
    // Starting at -1 means the first sent byte cannot complete a pair, since -256 plus any byte is
    // negative.
    int m_lastSent = -1;
    bool m_addressSent = false;
};

// The main window ONLINE-capable over the in-process board, with the two code files and a
// program file set of the given board type.
struct TargetBoard : testing::MainWindowFixture {
    // Created in open() with the main window as its Qt parent, which owns and deletes it.
    screens::frmTargetBoard* dialog = nullptr;
    // Returned by the clock hook that open() installs, so every time shown or written comes from
    // this one fixed value.
    QDateTime now{QDate(2007, 3, 2), QTime(9, 59, 59)};
    // Holds the count of sent bytes at mark(), so reads() and writes() decode only the traffic
    // that followed it.
    testing::AccessesSinceMark m_accesses;

    // The US English locale fixes how dates are formatted. The fault file lists 0A twice in
    // different case, so tests can check that the later entry wins. B8180=1 keeps the first
    // setting row inside its 1 to 32 range.
    TargetBoard() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        testing::writeFile(folder.path() / "Support/FaultErrCodes.txt",
                           "0A,Ten fault\r\n0a,\"Ten fault, last entry\"\r\n42,Cable fault\r\n");
        testing::writeFile(folder.path() / "Support/CommErrCodes.txt", "03,Comm three\r\n");
        setBoard("B8176=0 B8177=0 B8175=0 B8178=0 B8179=0 B8180=1 B8191=2");
    }

    // Writes the three files of a set side by side and returns the .tvr path. The .tvr holds the
    // board type, the .rev holds the identity line, and the .hex holds only an Intel HEX
    // end-of-file record.
    std::filesystem::path program(const std::string& type, const std::string& rev = "CANTEST:?02") {
        folder.write("prog.rev", rev + "\r\n");
        folder.write("prog.hex", ":00000001FF\r\n");
        return folder.write("prog.tvr", type + "\r\n");
    }
    // The window prepared for the program and shown; false when it refused to open.
    bool open(const std::filesystem::path& file) {
        dialog = new screens::frmTargetBoard(window->context(), window.get());
        dialog->setPcClock([this] { return now; });
        // prepare() is where the window may refuse, so nothing is shown when it fails; the dialog
        // object remains as a child of the main window.
        if (!dialog->prepare(file)) return false;
        dialog->show();
        return true;
    }
    // The first pass done: the poll has begun with the first row.
    bool openAndBuild(const std::string& type) {
        // Marking before opening limits the wait to this window's reads.
        mark();
        if (!open(program(type))) return false;
        return waitForRead(8180);
    }
    // Steps the main window until the address has been read at least count times since the last
    // mark(). Passing 2 lets a test wait until the poll has come back round to the same row.
    bool waitForRead(int address, int count = 1) {
        return testing::waitForSteps(window.get(), [&] {
            const auto r = reads();
            return std::count(r.begin(), r.end(), address) >= count;
        });
    }

    template <typename T = QWidget>
    T* control(const QString& name) const {
        T* found = dialog->findChild<T*>(name);
        if (found == nullptr) qFatal("no control %s", qPrintable(name));
        return found;
    }
    QString caption(int i) const { return control<QLabel>(indexed("lblTargetBoard", i))->text(); }
    // Box 3 is the multi-line corrective-action text; every other index is a single-line edit.
    QString text(int i) const {
        if (i == 3) return control<QPlainTextEdit>("txtTargetBoard(3)")->toPlainText();
        return control<QLineEdit>(indexed("txtTargetBoard", i))->text();
    }
    widgets::EntryBox* entry(int row) const {
        return control<widgets::EntryBox>(indexed("txtSetup", row));
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }

    // Takes space-separated name=value pairs such as B8176=10. QVERIFY fails the running test and
    // returns from here if the board refuses a cell name.
    void setBoard(const QString& cells) {
        for (const QString& assignment : cells.split(' ', Qt::SkipEmptyParts)) {
            const QStringList parts = assignment.split('=');
            QVERIFY(board.memory().setCell(parts[0].toStdString(), parts[1].toLongLong()));
        }
    }
    void mark() { m_accesses.mark(port.sentBytes()); }
    std::vector<int> reads() const { return m_accesses.reads(port.sentBytes()); }
    std::vector<std::pair<int, int>> writes() const { return m_accesses.writes(port.sentBytes()); }
    // The click starts editing, and Return commits what was typed; tests rely on Return being the
    // point at which a write happens.
    void type(widgets::EntryBox* box, const QString& typed) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
    }
    void showTab(int tab) { control<QTabBar>("tabTargetBoard")->setCurrentIndex(tab); }
};

using Writes = std::vector<std::pair<int, int>>;

}  // namespace

class tst_TargetBoard : public QObject {
    Q_OBJECT

private slots:
    void faultCodesAndCorrectiveAction_data();
    void faultCodesAndCorrectiveAction();
    void codeWithoutTextClearsTheOldText();
    void damagedCodeFileIsReportedOnce();
    void identityOnDiskAndInTheBoard();
    void noProgramAndUnreadableRevisionFile();
    void boardTypeEffects_data();
    void boardTypeEffects();
    void offlineDisplayAndGoOnline();
    void linkFailureGivesCableAdviceThenOffline();
    void entriesWriteWholeNumbersInRange();
    void pollShowsTwoDigitsAndSparesTheEditedBox();
    void arrowPressStepsOnceAndWritesWhatTheBoxShows();
    void resetFaultsAsksThenWritesInOrder();
    void clockButtonsWriteOneSnapshot();
    void menuOpensWithPreviousFileOrRefusesInvalidSet();
    void childWindowWaitsWhileTheWindowIsOpen();
};

// B8176 drives the current fault caption and B8177 the last. Reset Faults is enabled when any
// fault or comm cell is non-zero; the slot cell B8175 alone does not enable it.
void tst_TargetBoard::faultCodesAndCorrectiveAction_data() {
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("advice");  // the corrective action begins so
    QTest::addColumn<bool>("resetEnabled");
    // 10 is shown as two hex digits followed by H: 0AH.
    QTest::newRow("current 10") << "B8176=10"
                                << "0AH"
                                << "00H"
                                << "None" << true;
    QTest::newRow("all zero, slot set") << "B8175=5"
                                        << "00H"
                                        << "00H"
                                        << "None" << false;
    // 66 in the last-fault cell shows as 42H, the code whose advice asks for the connection to be
    // verified.
    QTest::newRow("last 42H") << "B8177=66"
                              << "00H"
                              << "42H"
                              << "Verify connection" << true;
    QTest::newRow("last 45H") << "B8177=69"
                              << "00H"
                              << "45H"
                              << "User program executed" << true;
    QTest::newRow("last 5CH") << "B8177=92"
                              << "00H"
                              << "5CH"
                              << "Program is invalid." << true;
    QTest::newRow("last 5DH") << "B8177=93"
                              << "00H"
                              << "5DH"
                              << "Program is invalid." << true;
    QTest::newRow("last 7AH") << "B8177=122"
                              << "00H"
                              << "7AH"
                              << "Reset fault and try" << true;
    QTest::newRow("last 7BH") << "B8177=123"
                              << "00H"
                              << "7BH"
                              << "None" << true;
    QTest::newRow("last 3FH") << "B8177=63"
                              << "00H"
                              << "3FH"
                              << "Replace CO-CPU board" << true;
    // A comm code alone, with both fault codes at zero, is enough to enable the reset.
    QTest::newRow("comm only") << "B8179=3"
                               << "00H"
                               << "00H"
                               << "None" << true;
}

// Each row runs on board type D and is checked after the first pass; the test ends by requiring
// the fixture's leftovers() to be empty.
void tst_TargetBoard::faultCodesAndCorrectiveAction() {
    QFETCH(QString, cells);
    QFETCH(QString, current);
    QFETCH(QString, last);
    QFETCH(QString, advice);
    QFETCH(bool, resetEnabled);
    TargetBoard f;
    f.setBoard(cells);
    QVERIFY(f.openAndBuild("D"));
    QCOMPARE(f.caption(0), "Current Fault: Code = " + current);
    QCOMPARE(f.caption(1), "Last Fault: Code = " + last);
    QVERIFY2(f.text(3).startsWith(advice), qPrintable(f.text(3)));
    QCOMPARE(f.button("cmdResetFaults")->isEnabled(), resetEnabled);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

// Texts come from the last entry of a code, its case ignored; the comm codes from their own
// file; a code the file does not list leaves the box empty.
void tst_TargetBoard::codeWithoutTextClearsTheOldText() {
    TargetBoard f;
    // 10 matches both 0A and 0a in the file. 11 (0BH) and comm code 04H have no line in their
    // files, so their boxes stay empty.
    f.setBoard("B8176=10 B8177=11 B8179=3 B8178=4");
    QVERIFY(f.openAndBuild("D"));
    QCOMPARE(f.text(0), "Ten fault, last entry");
    QCOMPARE(f.text(1), "");
    QCOMPARE(f.text(4), "Comm three");
    QCOMPARE(f.caption(4), "Current Comm Error: Code = 03H");
    QCOMPARE(f.caption(5), "Last Comm Error: Code = 04H");
    QCOMPARE(f.text(5), "");
    // A new code without a text, raised while the faults are reset: the old text goes.
    f.prompter.answer(link::Answer::Yes);
    f.mark();
    QTest::mouseClick(f.button("cmdResetFaults"), Qt::LeftButton);
    f.setBoard("B8176=12");
    QVERIFY(f.waitForRead(8180));
    QCOMPARE(f.caption(0), "Current Fault: Code = 0CH");
    QCOMPARE(f.text(0), "");
}

void tst_TargetBoard::damagedCodeFileIsReportedOnce() {
    TargetBoard f;
    // The last record has only its code.
    testing::writeFile(f.folder.path() / "Support/FaultErrCodes.txt", "0A,Ten fault\r\n0B");
    f.setBoard("B8176=10 B8177=10");
    // A single Ok is queued for the one error box that the damaged file raises during the first
    // pass.
    f.prompter.answer(link::Answer::Ok);
    QVERIFY(f.openAndBuild("D"));
    QCOMPARE(f.text(0), "Ten fault");
    // A second first pass (after a reset) reads the same damaged file: no second box.
    f.prompter.answer(link::Answer::Yes);
    f.mark();
    QTest::mouseClick(f.button("cmdResetFaults"), Qt::LeftButton);
    // Waiting for 8180 again means the second first pass has completed and read the file a second
    // time.
    QVERIFY(f.waitForRead(8180));
    const auto boxes = f.prompter.messages();
    // Only boxes with this title are counted; a count of exactly one shows that the second pass
    // stayed quiet.
    QCOMPARE(
        std::count_if(boxes.begin(), boxes.end(),
                      [](const link::Message& m) { return m.title == "TargetBoard FirstPass"; }),
        1);
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_TargetBoard::identityOnDiskAndInTheBoard() {
    TargetBoard f;
    const char* name = "CANTEST";
    // Writes the seven name bytes from 61424 onward and a zero into the eighth byte.
    for (int i = 0; i < 8; ++i) {
        f.board.memory().setByte(std::uint16_t(61424 + i), i < 7 ? std::uint8_t(name[i]) : 0);
    }
    // In the board labels, 61433 becomes the second identity field and 61432 the third.
    f.setBoard("B61432=180 B61433=3");
    QVERIFY(f.openAndBuild("A"));
    QStringList disk;
    for (int i = 0; i < 5; ++i) disk << f.control<QLabel>(indexed("lblRevIdentOnDisk", i))->text();
    // The last on-disk label is the modification time of the .hex file, formatted with
    // qtcore::generalDate.
    const QDateTime hexDate =
        QFileInfo(QString::fromStdString((f.folder.path() / "prog.hex").string())).lastModified();
    // ":?" is AF in mark-hex: 175.
    QCOMPARE(disk, QStringList({"CANTEST", "2", "175", "T6310", qtcore::generalDate(hexDate)}));
    QStringList inBoard;
    for (int i = 0; i < 3; ++i)
        inBoard << f.control<QLabel>(indexed("lblRevIdentInPLC", i))->text();
    QCOMPARE(inBoard, QStringList({"CANTEST", "3", "180"}));
    // Go Online stays hidden because the first pass found the board online.
    QVERIFY(f.button("cmdGoOnline")->isHidden());
}

void tst_TargetBoard::noProgramAndUnreadableRevisionFile() {
    {
        TargetBoard f;
        // With no program path, the on-disk labels fall back to empty, 0, 0 and -.
        QVERIFY(f.open({}));
        QCOMPARE(f.control<QLabel>("lblRevIdentOnDisk(0)")->text(), "");
        QCOMPARE(f.control<QLabel>("lblRevIdentOnDisk(1)")->text(), "0");
        QCOMPARE(f.control<QLabel>("lblRevIdentOnDisk(2)")->text(), "0");
        QCOMPARE(f.control<QLabel>("lblRevIdentOnDisk(4)")->text(), "-");
    }
    TargetBoard f;
    f.prompter.answer(link::Answer::Ok);
    // A revision line of AB makes prepare() refuse after an Error Number 5 box titled
    // InitializeForm.
    QVERIFY(!f.open(f.program("A", "AB")));
    QCOMPARE(f.prompter.messages().back(),
             (link::Message{"Error Number = 5\r\n\r\nInvalid procedure call or argument",
                            "InitializeForm", link::Icon::Information, link::Buttons::Ok}));
}

// Only type 2 shows the slot caption, and only type A shows the second address row. Types A and 6
// enable the clock controls.
void tst_TargetBoard::boardTypeEffects_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("slot");
    QTest::addColumn<bool>("secondAddress");
    QTest::addColumn<bool>("clock");
    QTest::newRow("T6310") << "A" << false << true << true;
    QTest::newRow("K7116") << "6" << false << false << true;
    QTest::newRow("K7112") << "2" << true << false << false;
    QTest::newRow("R6800") << "D" << false << false << false;
}

void tst_TargetBoard::boardTypeEffects() {
    QFETCH(QString, type);
    QFETCH(bool, slot);
    QFETCH(bool, secondAddress);
    QFETCH(bool, clock);
    TargetBoard f;
    // B8175 feeds the slot caption and B43012 feeds the hour row.
    f.setBoard("B8175=7 B43012=8");
    QVERIFY(f.openAndBuild(type.toStdString()));
    QCOMPARE(!f.control("lblTargetBoard(2)")->isHidden(), slot);
    if (slot) QCOMPARE(f.caption(2), "CO-CPU Slot: 7");
    QCOMPARE(!f.entry(1)->isHidden(), secondAddress);
    QVERIFY(!f.entry(0)->isHidden() && f.entry(0)->isEnabled());
    for (const char* name : {"txtSetup(2)", "txtSetup(7)", "updSetup(4)", "lblTargetBoardTime",
                             "lblTargetBoardDate", "cmdSetToCurrTime", "cmdSetToCurrDate"}) {
        QVERIFY2(f.control(name)->isEnabled() == clock, name);
    }
    // The poll fills the rows in use only.
    QVERIFY(f.waitForRead(43017));
    QVERIFY(f.waitForRead(8180, 2));
    // Without a clock, the hour row keeps its placeholder -; with one, 8 is shown as 08.
    QCOMPARE(f.entry(2)->text(), clock ? "08" : "-");
}

void tst_TargetBoard::offlineDisplayAndGoOnline() {
    TargetBoard f;
    f.setBoard("B8176=10");
    QVERIFY(f.openAndBuild("6"));
    f.find<QAction>("mnuViewOffline")->trigger();
    // STEP_VERIFY_IN keeps the window stepping until the offline display appears.
    STEP_VERIFY_IN(f.window.get(), !f.button("cmdGoOnline")->isHidden());
    for (int i : {0, 1, 3, 4, 5}) QCOMPARE(f.text(i), noLink);
    QVERIFY(!f.button("cmdResetFaults")->isEnabled());
    QVERIFY(!f.entry(0)->isEnabled() && !f.entry(3)->isEnabled());
    QVERIFY(!f.control("lblRevIdentInPLC(0)")->isEnabled());
    QCOMPARE(f.caption(0), "Current Fault: Code = 0AH");  // captions keep their last text
    f.mark();
    QTest::mouseClick(f.button("cmdGoOnline"), Qt::LeftButton);
    // The click sets the link online before any poll has run.
    QVERIFY(f.window->link().OnlineMode);
    QVERIFY(f.waitForRead(8180));
    QCOMPARE(f.text(0), "Ten fault, last entry");
    QVERIFY(f.button("cmdGoOnline")->isHidden());
    QVERIFY(f.entry(3)->isEnabled());
}

// The board falls silent during the first pass: the codes read as 42H with the cable advice,
// and the next pass shows the offline display.
void tst_TargetBoard::linkFailureGivesCableAdviceThenOffline() {
    TargetBoard f;
    f.setBoard("B8176=10");
    // Retry prompts are answered with Cancel so the failure is not retried; every other box gets
    // Ok.
    f.prompter.respond([&f](const link::Message& box) {
        return box.buttons == link::Buttons::RetryCancel ? link::Answer::Cancel : link::Answer::Ok;
    });
    f.mark();
    // Silent once the first code has been read.
    const SilenceAfterRead silence(f.window->link(), f.board, 8176);
    QVERIFY(f.open(f.program("D")));
    STEP_VERIFY_IN(f.window.get(), !f.button("cmdGoOnline")->isHidden());
    // The current fault was read before the board fell silent, so it keeps 0AH.
    QCOMPARE(f.caption(0), "Current Fault: Code = 0AH");
    QCOMPARE(f.caption(5), "Last Comm Error: Code = 42H");
    QCOMPARE(f.text(3), noLink);
    QVERIFY(!f.window->link().OnlineMode);
    QVERIFY(!f.button("cmdResetFaults")->isEnabled());
}

void tst_TargetBoard::entriesWriteWholeNumbersInRange() {
    TargetBoard f;
    QVERIFY(f.openAndBuild("A"));
    f.showTab(2);
    const link::Message range1to32{"Only a Number Between 1 and 32 can be Entered",
                                   "Set-upCurrent Network Address 1:", link::Icon::Information,
                                   link::Buttons::Ok};
    // A fraction, a value above 32 and a non-number all raise the same box; nothing is written and
    // the box stays in edit mode. Two Escapes then leave editing before the next try.
    for (const char* refused : {"12.5", "300", "x"}) {
        f.prompter.clear();
        f.prompter.answer(link::Answer::Ok);
        f.mark();
        f.type(f.entry(0), refused);
        QCOMPARE(f.prompter.messages(), std::vector<link::Message>{range1to32});
        QVERIFY2(f.writes().empty(), refused);
        QVERIFY(f.entry(0)->isEditing());
        QTest::keyClick(f.entry(0), Qt::Key_Escape);
        QTest::keyClick(f.entry(0), Qt::Key_Escape);
    }
    f.mark();
    f.type(f.entry(0), "17");
    // 17 lies within 1 to 32 and goes to 8180 as a single write.
    QCOMPARE(f.writes(), (Writes{{8180, 17}}));
    f.showTab(3);
    f.prompter.clear();
    f.prompter.answer(link::Answer::Ok);
    // The hour row refuses 24, as the title of the box it raises shows.
    f.type(f.entry(2), "24");
    QCOMPARE(f.prompter.messages().at(0).title, "Set-upHr.");
    QTest::keyClick(f.entry(2), Qt::Key_Escape);
    QTest::keyClick(f.entry(2), Qt::Key_Escape);
    f.mark();
    // Row 7 writes to 43017.
    f.type(f.entry(7), "9");
    QCOMPARE(f.writes(), (Writes{{43017, 9}}));
}

void tst_TargetBoard::pollShowsTwoDigitsAndSparesTheEditedBox() {
    TargetBoard f;
    f.setBoard("B8180=5");
    QVERIFY(f.openAndBuild("6"));
    f.showTab(2);
    // 5 is shown padded to two digits.
    STEP_COMPARE_IN(f.window.get(), f.entry(0)->text(), QString("05"));
    QTest::mouseClick(f.entry(0), Qt::LeftButton);
    QTest::keyClicks(f.entry(0), "9");
    f.setBoard("B8180=123");
    f.mark();
    // A second read of 8180 proves that the poll passed the row while it was being edited, yet the
    // typed 9 was kept.
    QVERIFY(f.waitForRead(8180, 2));
    QCOMPARE(f.entry(0)->text(), "9");
    QTest::keyClick(f.entry(0), Qt::Key_Escape);
    QTest::keyClick(f.entry(0), Qt::Key_Escape);
    // A value wider than two digits is shown whole.
    STEP_COMPARE_IN(f.window.get(), f.entry(0)->text(), QString("123"));
}

void tst_TargetBoard::arrowPressStepsOnceAndWritesWhatTheBoxShows() {
    TargetBoard f;
    f.setBoard("B8180=5");
    QVERIFY(f.openAndBuild("A"));
    f.showTab(2);
    STEP_COMPARE_IN(f.window.get(), f.entry(0)->text(), QString("05"));
    auto* up = f.control(indexed("updSetup", 0))->findChild<QToolButton*>("up");
    f.mark();
    // Each click steps the shown value by one and writes it at once: 5 becomes 6 and then 7,
    // giving two writes.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(f.entry(0)->text(), QString("06"));
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(f.entry(0)->text(), QString("07"));
    QCOMPARE(f.writes(), (Writes{{8180, 6}, {8180, 7}}));
    // At the top of the range (1 to 32) a press writes nothing.
    f.setBoard("B8180=32");
    STEP_COMPARE_IN(f.window.get(), f.entry(0)->text(), QString("32"));
    f.mark();
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(f.entry(0)->text(), QString("32"));
    QVERIFY(f.writes().empty());
}

void tst_TargetBoard::resetFaultsAsksThenWritesInOrder() {
    TargetBoard f;
    f.setBoard("B8176=10 B8177=10 B8178=4 B8179=3");
    QVERIFY(f.openAndBuild("D"));
    const link::Message question{
        "Target Board will be reinitialized.\r\n\r\nDo you wish to continue?",
        "WARNING - Fault Code Reset!", link::Icon::Critical, link::Buttons::YesNoCancel};
    // No leaves everything as it is: nothing is written and the button stays enabled.
    f.prompter.answer(link::Answer::No);
    f.mark();
    QTest::mouseClick(f.button("cmdResetFaults"), Qt::LeftButton);
    QCOMPARE(f.prompter.messages().back(), question);
    QVERIFY(f.writes().empty());
    QVERIFY(f.button("cmdResetFaults")->isEnabled());

    // Yes zeroes the last comm, current comm, last fault and current fault cells, in that order.
    f.prompter.answer(link::Answer::Yes);
    QTest::mouseClick(f.button("cmdResetFaults"), Qt::LeftButton);
    QCOMPARE(f.writes(), (Writes{{8178, 0}, {8179, 0}, {8177, 0}, {8176, 0}}));
    QVERIFY(f.waitForRead(8180));
    QCOMPARE(f.caption(0), "Current Fault: Code = 00H");
    QCOMPARE(f.caption(4), "Current Comm Error: Code = 00H");
    // Once every code reads zero again, the reset is disabled.
    QVERIFY(!f.button("cmdResetFaults")->isEnabled());
}

// The PC's time is taken once for the three writes: 9:59:59 never becomes 9:00:00 or 10:59:59.
void tst_TargetBoard::clockButtonsWriteOneSnapshot() {
    TargetBoard f;
    QVERIFY(f.openAndBuild("A"));
    QCOMPARE(f.control<QLabel>("lblCurrTime")->text(), "09 : 59 : 59");
    QCOMPARE(f.control<QLabel>("lblCurrDate")->text(), "03 - 02 - 2007");
    f.showTab(3);
    f.mark();
    // Date first, then time. The month, day and year go to 43016, 43015 and 43017, then the hour,
    // minute and second go to 43012, 43010 and 43008.
    QTest::mouseClick(f.button("cmdSetToCurrDate"), Qt::LeftButton);
    QTest::mouseClick(f.button("cmdSetToCurrTime"), Qt::LeftButton);
    QCOMPARE(f.writes(),
             (Writes{{43016, 3}, {43015, 2}, {43017, 7}, {43012, 9}, {43010, 59}, {43008, 59}}));
}

void tst_TargetBoard::menuOpensWithPreviousFileOrRefusesInvalidSet() {
    TargetBoard f;
    f.window->state().gProgramFilePath = QString::fromStdString(f.program("A").string());
    // Cancelling the file dialog keeps the previous path. The request is still recorded with its
    // filter and initial name.
    f.dialogs.cancel();
    QString seen;
    // The single shot runs inside the modal window's own loop; it reads the type label and closes
    // the window with OK.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (shown == nullptr) return;
        seen = shown->findChild<QLabel*>("lblRevIdentOnDisk(3)")->text();
        QTest::mouseClick(shown->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    // trigger() returns only after the modal window has closed.
    f.find<QAction>("mnuViewTargetBoardStatus")->trigger();
    QCOMPARE(seen, "T6310");
    QCOMPARE(f.dialogs.requests().at(0).filter, "Tavrin Files(*.tvr)|*.tvr|");
    QCOMPARE(QString::fromStdString(f.dialogs.requests().at(0).initialName),
             f.window->state().gProgramFilePath);
    // The window tried to go online, and leaves the program so.
    QVERIFY(f.window->link().OnlineMode);

    // A set that fails the link's checks opens nothing.
    const auto invalid = f.folder.write("bad.tvr", "1\r\n");
    f.dialogs.choose(invalid);
    // Four Ok answers are queued for the boxes that the refused set raises.
    for (int i = 0; i < 4; ++i) f.prompter.answer(link::Answer::Ok);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            shown->close();
        }
    });
    f.find<QAction>("mnuViewTargetBoardStatus")->trigger();
    QVERIFY(!opened);
    // The chosen path is stored even though no window opened.
    QCOMPARE(f.window->state().gProgramFilePath, QString::fromStdString(invalid.string()));
}

// The modal window runs its own loop over the child window's: the main display reads
// nothing meanwhile, and goes on once the window is closed.
void tst_TargetBoard::childWindowWaitsWhileTheWindowIsOpen() {
    TargetBoard f;
    f.window->show();
    f.find<QAction>("mnuViewOnline")->trigger();
    auto* display = qobject_cast<screens::LiveWindow*>(f.window->childWindow());
    QVERIFY(display != nullptr);
    QSignalSpy displaySteps(&display->loop(), &widgets::ServiceLoop::stepFinished);
    // Waiting for one step confirms that the display's loop is running before the modal window
    // opens.
    QVERIFY(displaySteps.wait());
    f.window->state().gProgramFilePath = QString::fromStdString(f.program("A").string());
    f.dialogs.cancel();
    int stepsWhileOpen = -1;
    bool polled = false;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (shown == nullptr) return;
        const int before = displaySteps.count();
        f.mark();
        // Two reads of 8180 show that the window's own poll went round; meanwhile the display's
        // step count must stay unchanged.
        polled = f.waitForRead(8180, 2);
        stepsWhileOpen = displaySteps.count() - before;
        QTest::mouseClick(shown->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    f.find<QAction>("mnuViewTargetBoardStatus")->trigger();
    QVERIFY(polled);
    QCOMPARE(stepsWhileOpen, 0);
    const int afterClose = displaySteps.count();
    // After the close, the display's loop steps again.
    QVERIFY(displaySteps.wait());
    QVERIFY(displaySteps.count() > afterClose);
}

// Builds the QApplication that the widgets need and runs every private slot in turn.
QTEST_MAIN(tst_TargetBoard)
#include "tst_targetboard.moc"
