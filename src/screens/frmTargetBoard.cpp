/*
 * Runs the modal target board dialog, with four pages: fault and comm codes, program identity on
 * disk and in the board, network address rows, and the board clock. prepare reads the program
 * identity from disk and sets which rows and clock controls the board type allows. showEvent then
 * goes online and starts a ServiceLoop whose serviceStep does one small step per call. Online, a
 * first pass reads the six codes, shows their texts and reads ten identity bytes; after that, each
 * step polls one set-up row. Offline, the page shows the no-link text and greys the controls, and
 * writes go to board cells only while online with no link failure.
 */
#include "frmTargetBoard.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

#include "ScreenControls.h"
#include "core/CodeTextFile.h"
#include "link/BoardType.h"
#include "link/ErrorText.h"
#include "link/Numbers.h"
#include "qtcore/DateText.h"
#include "shell/EntryBox.h"
#include "shell/NumberText.h"
#include "shell/UpDownArrows.h"
#include "shell/WindowPlacement.h"

namespace varnox::screens {
namespace {

using Pace = shell::ServiceLoop::Pace;

// A set-up row's board cell, and the whole-number range its entry box is given.
struct RowSpec {
    const char* address;
    int minimum;
    int maximum;
};
// Indexed by row. Rows 0 and 1 are network addresses 1 and 2, and rows 2 to 7 are hour, minute,
// second, month, day and year. This order matches the captions in networkPage and clockPage and
// the cells written by setToCurrentTime and setToCurrentDate.
constexpr RowSpec rows[frmTargetBoard::RowCount] = {
    {"B8180", 1, 32},  {"B8191", 1, 32},  {"B43012", 0, 23}, {"B43010", 0, 59},
    {"B43008", 0, 59}, {"B43016", 1, 12}, {"B43015", 1, 31}, {"B43017", 0, 99},
};
// Read by index in the first pass: 0 current fault, 1 last fault, 2 CO-CPU slot, 3 the code that
// chooses the corrective action, 4 and 5 current and last comm error.
constexpr const char* codeAddresses[frmTargetBoard::CodeCount] = {"B8176", "B8177", "B8175",
                                                                  "B8177", "B8179", "B8178"};
// These two indexes have no line edit. The slot shows in its label, and the corrective action in a
// multi-line box.
constexpr int slotCode = 2;
constexpr int correctiveCode = 3;
// The identity is read from cells B61424 to B61433. Bytes 0 to 7 spell the name, byte 8 is the
// checksum and byte 9 the revision.
constexpr int identFirstByte = 61424;
constexpr int identBytes = 10;
// First-pass steps: the six codes, their texts, the ten identity bytes, the end.
constexpr int textsStep = frmTargetBoard::CodeCount;
// With CodeCount 6, steps 0 to 5 read codes, step 6 shows texts, steps 7 to 16 read identity
// bytes, and step 17 finishes the pass.
constexpr int firstIdentStep = textsStep + 1;
constexpr int finishStep = firstIdentStep + identBytes;
// What a failed link reads as: the cable advice.
constexpr const char* failedLinkCode = "42";
const QString noLink = "Cannot Communicate with Target Board.";

// Board types are single characters. Type '2' has the CO-CPU slot row, and hasClock picks the two
// types with a real time clock.
constexpr int slotBoard = '2';
bool hasClock(int boardType) {
    return boardType == '6' || boardType == 'A';
}

// For example, 7 becomes "07" and 12 stays "12".
QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, '0');
}

}  // namespace

// The text is chosen by the code's value, tested in order: 1 to 63, 0x42, 0x45, 0x5C or 0x5D.
// After those, zero, negative values and anything above 122 give "None", and the rest, such as
// 0x70 (112), get the general reset advice.
QString correctiveAction(int lastFault) {
    const QString q = "\"";
    if (lastFault >= 1 && lastFault <= 63) {
        return "Replace CO-CPU board at " + q + "CO-CPU Slot" + q + " and try again.  " +
               "If fault persists, peplace K7112 processor board and try again.  " +
               "If fault persists, verify proper use of " + q + "xcall05/06/12" + q +
               " in user program.";
    }
    if (lastFault == 0x42) {
        return "Verify connection of cable between computer " + q + "COM" + q +
               " port and target board " + q + "PROG PORT" + q + ".  Verify " +
               "cable wiring and connectors.  If fault persists, replace target board and/or " +
               "try a different computer.";
    }
    if (lastFault == 0x45) {
        return "User program executed an xcall09() system fault function call.  See User "
               "program for details on source of fault and corrective action.";
    }
    if (lastFault == 0x5C || lastFault == 0x5D) {
        return "Program is invalid.  Re-dump program to target board.  If fault persists, "
               "verify cable connections between computer and target board.  If fault "
               "persists, replace target board.";
    }
    if (lastFault <= 0 || lastFault > 122) return "None";
    return "Reset fault and try again.  If fault persists, replace target board and try "
           "again.  See Tavrin Manual for more details.";
}

// The PC time is read through the stored m_pcClock, so the clock labels and both set commands take
// their time from one source.
frmTargetBoard::frmTargetBoard(shell::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_pcClock([] { return QDateTime::currentDateTime(); }) {
    setObjectName("frmTargetBoard");
    setWindowTitle("Target Board Interface");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Two code text files are read from the program folder, one for fault codes and one for comm
    // codes; showCodeText looks codes up in them.
    m_faultTexts =
        std::make_unique<core::CodeTextFile>(context.programFolder, core::faultCodesFileName);
    m_commTexts =
        std::make_unique<core::CodeTextFile>(context.programFolder, core::commCodesFileName);

    tabTargetBoard = new QTabBar;
    tabTargetBoard->setObjectName("tabTargetBoard");
    for (const char* tab : {"&Fault Codes / Status", "&Program Ident/Revision",
                            "&Set Network Address", "S&et Time && Date"}) {
        tabTargetBoard->addTab(tab);
    }
    // cmdDefault must exist before the pages are built, because addRow hands it to each entry box
    // as its focus sink.
    cmdDefault = shell::createFocusSink(this);

    cmdGoOnline = new QPushButton("&Go Online");
    cmdGoOnline->setObjectName("cmdGoOnline");
    cmdOk = new QPushButton("&Ok");
    cmdOk->setObjectName("cmdOk");
    cmdOk->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDefault);
    buttons->addStretch();
    buttons->addWidget(cmdGoOnline);
    buttons->addWidget(cmdOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabTargetBoard);
    // The page builders create cmdResetFaults and the set buttons, so they must run before the
    // connections below.
    layout->addWidget(faultsPage());
    layout->addWidget(identityPage());
    layout->addWidget(networkPage());
    layout->addWidget(clockPage());
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only the first page is visible until another tab is chosen.
    showTab(0);

    connect(tabTargetBoard, &QTabBar::currentChanged, this, &frmTargetBoard::showTab);
    connect(cmdGoOnline, &QPushButton::clicked, this, &frmTargetBoard::goOnline);
    connect(cmdOk, &QPushButton::clicked, this, &frmTargetBoard::closeWindow);
    connect(cmdResetFaults, &QPushButton::clicked, this, &frmTargetBoard::resetFaults);
    connect(cmdSetToCurrTime, &QPushButton::clicked, this, &frmTargetBoard::setToCurrentTime);
    connect(cmdSetToCurrDate, &QPushButton::clicked, this, &frmTargetBoard::setToCurrentDate);
    // Once showEvent starts it, the loop calls serviceStep repeatedly, and the Pace each step
    // returns tells the loop whether to continue or rest.
    m_loop = new shell::ServiceLoop(
        context.link, [this] { return serviceStep(); }, this);
}

frmTargetBoard::~frmTargetBoard() = default;

// ---- controls --------------------------------------------------------------------------------

QFrame* frmTargetBoard::page(int tab, const QString& caption) {
    auto* frame = new QFrame;
    frame->setObjectName(indexed("fraTargetBoard", tab));
    frame->setAccessibleName(caption);
    frame->setFrameStyle(QFrame::NoFrame);
    fraTargetBoard[tab] = frame;
    return frame;
}

QGroupBox* frmTargetBoard::group(int index, const QString& caption) {
    fraDescription[index] = new QGroupBox(caption);
    fraDescription[index]->setObjectName(indexed("fraDescription", index));
    return fraDescription[index];
}

QLabel* frmTargetBoard::label(const QString& name, const QString& caption) {
    auto* shown = new QLabel(caption);
    shown->setObjectName(name);
    return shown;
}

QFrame* frmTargetBoard::faultsPage() {
    QFrame* frame = page(0, "Fault Codes / Status");
    const char* captions[CodeCount] = {
        "Current Fault:",     "Last Fault:",         "CO-CPU Slot:",
        "Corrective Action:", "Current Comm Error:", "Last Comm Error:"};
    for (int i = 0; i < CodeCount; ++i) {
        lblTargetBoard[i] = label(indexed("lblTargetBoard", i), captions[i]);
        // The slot and corrective indexes get only a label, so txtTargetBoard[2] and
        // txtTargetBoard[3] stay null. Code using txtTargetBoard touches only 0, 1, 4 and 5.
        if (i == slotCode || i == correctiveCode) continue;
        txtTargetBoard[i] = new QLineEdit;
        txtTargetBoard[i]->setObjectName(indexed("txtTargetBoard", i));
        txtTargetBoard[i]->setReadOnly(true);
        txtTargetBoard[i]->setMinimumWidth(420);
    }
    txtCorrectiveAction = new QPlainTextEdit;
    // The multi-line box takes the object name of index 3 in place of a line edit.
    txtCorrectiveAction->setObjectName(indexed("txtTargetBoard", correctiveCode));
    txtCorrectiveAction->setReadOnly(true);
    txtCorrectiveAction->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCorrectiveAction->setFixedHeight(80);

    auto* internal = new QVBoxLayout(group(0, "Internal Fault Code:"));
    for (int i : {0, 1}) {
        internal->addWidget(lblTargetBoard[i]);
        internal->addWidget(txtTargetBoard[i]);
    }
    internal->addWidget(lblTargetBoard[slotCode]);
    internal->addWidget(lblTargetBoard[correctiveCode]);
    internal->addWidget(txtCorrectiveAction);
    auto* comm = new QVBoxLayout(group(1, "Communications Network Error Codes:"));
    for (int i : {4, 5}) {
        comm->addWidget(lblTargetBoard[i]);
        comm->addWidget(txtTargetBoard[i]);
    }
    cmdResetFaults = new QPushButton("&Reset Faults");
    cmdResetFaults->setObjectName("cmdResetFaults");
    // Reset Faults stays disabled until readCode reads a nonzero code over a working link.
    cmdResetFaults->setEnabled(false);

    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(fraDescription[0]);
    layout->addWidget(fraDescription[1]);
    layout->addWidget(cmdResetFaults, 0, Qt::AlignLeft);
    return frame;
}

QFrame* frmTargetBoard::identityPage() {
    QFrame* frame = page(1, "Program Ident/Revision");
    const char* diskRows[] = {"Name:", "Revision:", "Checksum:", "Target Board:", "Rev Date:"};
    auto* disk = new QGridLayout(group(2, "On Disk:"));
    for (int i = 0; i < 5; ++i) {
        lblRevIdentOnDisk[i] = label(indexed("lblRevIdentOnDisk", i), "-");
        disk->addWidget(new QLabel(diskRows[i]), i, 0, Qt::AlignRight);
        disk->addWidget(lblRevIdentOnDisk[i], i, 1);
    }
    auto* board = new QGridLayout(group(3, "In Target Board:"));
    // The board side shows only the first three items: name, revision and checksum.
    for (int i = 0; i < 3; ++i) {
        lblRevIdentInPLC[i] = label(indexed("lblRevIdentInPLC", i), "-");
        board->addWidget(new QLabel(diskRows[i]), i, 0, Qt::AlignRight);
        board->addWidget(lblRevIdentInPLC[i], i, 1);
    }
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(fraDescription[2]);
    layout->addWidget(fraDescription[3]);
    return frame;
}

void frmTargetBoard::addRow(int row, const QString& caption, int minimum, int maximum) {
    lblSetupDesc[row] = label(indexed("lblSetupDesc", row), caption);
    shell::EntryBox::Settings settings;
    settings.minimum = minimum;
    settings.maximum = maximum;
    settings.rangeTitle = "Set-up" + caption;
    settings.minimumDigits = 2;
    auto* box = new shell::EntryBox(settings, m_context.prompter);
    box->setObjectName(indexed("txtSetup", row));
    box->setFixedWidth(50);
    auto* arrows = new shell::UpDownArrows;
    arrows->setObjectName(indexed("updSetup", row));
    box->setArrows(arrows);
    box->setFocusSink(cmdDefault);
    // A committed value is written straight to the row's cell; writeRow drops it while offline or
    // after a link failure.
    box->setCommit([this, row](long long value) { writeRow(row, value); });
    // The board takes whole numbers: "12.5" is no setting, however it would round.
    box->setCheck([box, minimum, maximum, title = settings.rangeTitle](long long) {
        const auto typed = shell::numericValue(box->text());
        std::optional<link::Message> refusal;
        // This check refuses only text that is no number or not a whole number; "12" passes and
        // "12.5" gets the range message. Returning no message lets the value through.
        if (!typed || std::floor(*typed) != *typed)
            refusal = shell::rangeMessage(minimum, maximum, title);
        return refusal;
    });
    txtSetup[row] = box;
    updSetup[row] = arrows;
}

QFrame* frmTargetBoard::networkPage() {
    QFrame* frame = page(2, "Set Network Address");
    lblNetworkAddComment = label("lblNetworkAddComment", {});
    lblNetworkAddComment->setWordWrap(true);
    // The ranges come from rows, so each entry's range and the cell it is polled from stay paired
    // by row index.
    addRow(0, "Current Network Address 1:", rows[0].minimum, rows[0].maximum);
    addRow(1, "Current Network Address 2:", rows[1].minimum, rows[1].maximum);
    auto* grid = new QGridLayout;
    for (int row : {0, 1}) {
        grid->addWidget(lblSetupDesc[row], row, 0, Qt::AlignRight);
        grid->addWidget(txtSetup[row], row, 1);
        grid->addWidget(updSetup[row], row, 2);
    }
    grid->setColumnStretch(3, 1);
    auto* inner = new QVBoxLayout(group(4, "Target Board Network Address:"));
    inner->addWidget(lblNetworkAddComment);
    inner->addLayout(grid);
    (new QVBoxLayout(frame))->addWidget(fraDescription[4]);
    return frame;
}

QFrame* frmTargetBoard::clockPage() {
    QFrame* frame = page(3, "Set Time && Date");
    const char* captions[] = {"Hr.", "Min.", "Sec.", "Mo.", "Day", "Yr."};
    // Rows 2 to 7 take captions 0 to 5.
    for (int row = 2; row < RowCount; ++row) {
        addRow(row, captions[row - 2], rows[row].minimum, rows[row].maximum);
    }
    lblTargetBoardTime = label("lblTargetBoardTime", "Target Board Time:");
    lblTargetBoardDate = label("lblTargetBoardDate", "Target Board Date:");
    lblCurrTime = label("lblCurrTime", "XX : XX : XX");
    lblCurrDate = label("lblCurrDate", "XX - XX - XX");
    cmdSetToCurrTime = new QPushButton("Set to Current &Time");
    cmdSetToCurrTime->setObjectName("cmdSetToCurrTime");
    cmdSetToCurrDate = new QPushButton("Set to Current &Date");
    cmdSetToCurrDate->setObjectName("cmdSetToCurrDate");

    auto* grid = new QGridLayout;
    // Each clock block has a title line, then three entry cells with the caption above and the
    // arrows beside, then the PC value and its set button in columns 3 to 5. Time uses rows 2 to
    // 4, date rows 5 to 7.
    const auto addClock = [&](int line, QLabel* title, int firstRow, const QString& descName,
                              const QString& desc, QLabel* current, QPushButton* set) {
        grid->addWidget(title, line, 0, 1, 3);
        for (int i = 0; i < 3; ++i) {
            auto* cell = new QVBoxLayout;
            cell->addWidget(lblSetupDesc[firstRow + i]);
            auto* entry = new QHBoxLayout;
            entry->addWidget(txtSetup[firstRow + i]);
            entry->addWidget(updSetup[firstRow + i]);
            cell->addLayout(entry);
            grid->addLayout(cell, line + 1, i);
        }
        grid->addWidget(label(descName, desc), line + 1, 3);
        grid->addWidget(current, line + 1, 4);
        grid->addWidget(set, line + 1, 5);
    };
    addClock(0, lblTargetBoardTime, 2, "lblCurrTimeDesc", "Current Time:", lblCurrTime,
             cmdSetToCurrTime);
    addClock(2, lblTargetBoardDate, 5, "lblCurrDateDesc", "Current Date:", lblCurrDate,
             cmdSetToCurrDate);
    QLabel* note = label(indexed("lblTimeDateNote", 0), "Note:");
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    QLabel* noteText = label(indexed("lblTimeDateNote", 1),
                             "Only the T6310 Display Module and the K7116 Communications CO-CPU "
                             "board are equipped with real time clocks.");
    noteText->setWordWrap(true);
    auto* notes = new QHBoxLayout;
    notes->addWidget(note, 0, Qt::AlignTop);
    notes->addWidget(noteText, 1);
    auto* layout = new QVBoxLayout(frame);
    layout->addLayout(grid);
    layout->addLayout(notes);
    return frame;
}

void frmTargetBoard::showTab(int tab) {
    // currentChanged passes -1 when no tab is current; that value is ignored.
    if (tab < 0) return;
    for (int i = 0; i < int(fraTargetBoard.size()); ++i) fraTargetBoard[i]->setVisible(i == tab);
}

// ---- preparing -------------------------------------------------------------------------------

void frmTargetBoard::InitializeForm(const std::filesystem::path& TavrinFile) {
    // The dialog opens only when the program on disk could be read. Otherwise prepare has already
    // shown the error.
    if (prepare(TavrinFile)) exec();
}

bool frmTargetBoard::prepare(const std::filesystem::path& TavrinFile) {
    // On failure, the read's error number and description go to the prompter, and false keeps the
    // dialog closed.
    const ProgramOnDiskResult read = readProgramOnDisk(TavrinFile);
    if (read.error) {
        m_context.prompter.ask(
            {link::errorNumberText(read.error->number, read.error->description.toStdString()),
             "InitializeForm", link::Icon::Information, link::Buttons::Ok});
        return false;
    }
    m_disk = read.identity;
    lblNetworkAddComment->setText(
        "Each K7100 board connected to the K7100 Network must be "
        "assigned a unique network address between 1 and 32.\r\n\r\n"
        "System function xcall19(); configures the K6816 serial "
        "communication for the R6800 processor.");
    applyBoardType();
    lblRevIdentOnDisk[0]->setText(m_disk.name);
    lblRevIdentOnDisk[1]->setText(QString::number(m_disk.revision));
    lblRevIdentOnDisk[2]->setText(QString::number(m_disk.checksum));
    lblRevIdentOnDisk[3]->setText(QString::fromStdString(link::TargetboardName(m_disk.boardType)));
    // Rev Date is the hex file's modification date. It is "-" when there is no hex file or the
    // file does not exist.
    const QFileInfo hex(m_disk.hexFile ? QString::fromStdString(m_disk.hexFile->string()) : "");
    lblRevIdentOnDisk[4]->setText(
        m_disk.hexFile && hex.exists() ? qtcore::generalDate(hex.lastModified()) : QString("-"));
    return true;
}

void frmTargetBoard::applyBoardType() {
    // Go Online starts hidden. showOffline shows it, and finishFirstPass hides it again over a
    // working link.
    cmdGoOnline->hide();
    lblTargetBoard[slotCode]->setVisible(m_disk.boardType == slotBoard);
    m_rowShown.fill(true);
    // Row 1 is shown only for board type 'A'; row 0 is always shown.
    m_rowShown[1] = m_disk.boardType == 'A';
    for (QWidget* w : {static_cast<QWidget*>(lblSetupDesc[1]), static_cast<QWidget*>(txtSetup[1]),
                       static_cast<QWidget*>(updSetup[1])}) {
        w->setVisible(m_rowShown[1]);
    }
    if (m_rowShown[1]) txtSetup[1]->showMarker("");
    const bool clock = hasClock(m_disk.boardType);
    for (int row = 2; row < RowCount; ++row) {
        txtSetup[row]->showMarker("-");
        // Clock rows are enabled only for board types with a clock. For other types they stay
        // greyed, online and offline.
        setRowEnabled(row, clock);
    }
    setClockControlsEnabled(clock);
}

void frmTargetBoard::setRowEnabled(int row, bool enabled) {
    // Any edit under way is ended before the row greys out, so no half-typed value is left in a
    // disabled box.
    if (!enabled) txtSetup[row]->endEditing();
    lblSetupDesc[row]->setEnabled(enabled);
    txtSetup[row]->setEnabled(enabled);
    updSetup[row]->setEnabled(enabled);
}

void frmTargetBoard::setClockControlsEnabled(bool enabled) {
    for (QWidget* w :
         {static_cast<QWidget*>(lblTargetBoardTime), static_cast<QWidget*>(lblTargetBoardDate),
          static_cast<QWidget*>(cmdSetToCurrTime), static_cast<QWidget*>(cmdSetToCurrDate)}) {
        w->setEnabled(enabled);
    }
}

// Rows 0 and 1 are in use while shown, the clock rows while enabled.
bool frmTargetBoard::rowInUse(int row) const {
    // pollStep writes only to rows in use, so a hidden row 1 or greyed clock rows are never
    // filled.
    return row < 2 ? m_rowShown[row] : txtSetup[row]->isEnabled();
}

// ---- opening and closing ---------------------------------------------------------------------

void frmTargetBoard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show event while the dialog is open does nothing; the set-up below runs once per
    // opening, because closeWindow clears m_open.
    if (m_open) return;
    shell::CenterForm(this);
    tabTargetBoard->setCurrentIndex(0);
    showTab(0);
    tabTargetBoard->setFocus();
    m_open = true;
    // Clearing both flags makes the first serviceStep rebuild whichever state the link is in.
    // Clearing m_shownSecond forces the PC clock labels to redraw.
    m_onlineBuilt = m_offlineBuilt = false;
    m_shownSecond.reset();
    // goOnline returns at once if the link is already online; the loop is started either way.
    goOnline();
    m_loop->start();
}

void frmTargetBoard::closeWindow() {
    m_open = false;
    // m_open is cleared first, so any step that still runs sees it and rests.
    m_loop->stop();
    for (shell::EntryBox* box : txtSetup) box->endEditing();
    done(QDialog::Accepted);
}

void frmTargetBoard::closeEvent(QCloseEvent* event) {
    closeWindow();
    // Closing by the title bar takes the same path as Ok and ends the dialog as accepted.
    event->accept();
}

// Escape belongs to the entries; it does not close the window.
void frmTargetBoard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void frmTargetBoard::goOnline() {
    link::RSComm& link = m_context.link;
    if (link.OnlineMode) return;
    // The old failure is cleared so the first pass can try the link again. The shell is told
    // through applyOnlineMode when it is set, and the loop is woken so a step runs soon.
    link.CommError = false;
    link.OnlineMode = true;
    if (m_context.applyOnlineMode) m_context.applyOnlineMode();
    m_loop->wake();
}

bool frmTargetBoard::linkFailed() const {
    return m_context.link.CommError;
}

// ---- the service loop ------------------------------------------------------------------------

Pace frmTargetBoard::serviceStep() {
    // The PC clock updates on every step, even while closed or offline.
    updatePcClock();
    if (!m_open) return Pace::Rest;
    link::RSComm& link = m_context.link;
    // A first pass under way runs to its end, showing what a failed link reads as.
    const bool midFirstPass = !m_onlineBuilt && m_passItem > 0;
    if (link.OnlineMode && link.CommError && !midFirstPass) {
        m_onlineBuilt = false;
        m_context.goOffline();
    }
    if (!link.OnlineMode) {
        if (!m_offlineBuilt) showOffline();
        m_onlineBuilt = false;
        // Going back online always starts the first pass from step 0.
        m_passItem = 0;
        return Pace::Rest;
    }
    m_offlineBuilt = false;
    // Until the first pass finishes, every step belongs to it; after that, each step polls one
    // row.
    return m_onlineBuilt ? pollStep() : firstPassStep();
}

Pace frmTargetBoard::firstPassStep() {
    // Step 0 first sets the online enabled state of the controls, then reads code 0 in the same
    // step.
    if (m_passItem == 0) beginFirstPass();
    if (m_passItem < textsStep) {
        readCode(m_passItem);
    } else if (m_passItem == textsStep) {
        showCodeTexts();
    } else if (m_passItem < finishStep) {
        readIdentityByte(m_passItem - firstIdentStep);
    } else {
        // finishFirstPass resets m_passItem itself, so the counter is not advanced here.
        finishFirstPass();
        return Pace::Continue;
    }
    ++m_passItem;
    return Pace::Continue;
}

void frmTargetBoard::beginFirstPass() {
    cmdResetFaults->setEnabled(false);
    for (QLabel* shown : lblRevIdentInPLC) shown->setEnabled(true);
    for (int row = 0; row < 2; ++row) {
        if (m_rowShown[row]) setRowEnabled(row, true);
    }
    const bool clock = hasClock(m_disk.boardType);
    for (int row = 2; row < RowCount; ++row) setRowEnabled(row, clock);
    setClockControlsEnabled(clock);
}

void frmTargetBoard::readCode(int index) {
    // The code starts as the failed-link code and stays so if the link failed before or during the
    // read. After a failure, every later code in the pass shows 42H.
    std::string code = failedLinkCode;
    if (!linkFailed()) {
        const std::string read = m_context.link.RSRead(codeAddresses[index]);
        if (!linkFailed()) code = core::hexCode(int(link::leadingInteger(read)));
    }
    m_codes[index] = code;
    // The code is parsed back as hex, so "42" gives 66.
    const int value = std::stoi(code, nullptr, 16);
    // Any nonzero code except the slot, read over a working link, enables Reset Faults. The
    // failed-link 42 does not.
    if (index != slotCode && !linkFailed() && value != 0) cmdResetFaults->setEnabled(true);
    const QString hex = QString::fromStdString(code);
    switch (index) {
        case 0:
            lblTargetBoard[0]->setText("Current Fault: Code = " + hex + "H");
            break;
        case 1:
            lblTargetBoard[1]->setText("Last Fault: Code = " + hex + "H");
            break;
        case slotCode:
            // The slot is shown as the decimal value of its hex code, and only for board type '2'.
            if (m_disk.boardType == slotBoard) {
                lblTargetBoard[slotCode]->setText("CO-CPU Slot: " + QString::number(value));
            }
            break;
        case 4:
            lblTargetBoard[4]->setText("Current Comm Error: Code = " + hex + "H");
            break;
        case 5:
            lblTargetBoard[5]->setText("Last Comm Error: Code = " + hex + "H");
            break;
        default:
            break;
    }
}

void frmTargetBoard::showCodeTexts() {
    showCodeText(*m_faultTexts, 0);
    showCodeText(*m_faultTexts, 1);
    if (m_disk.boardType == slotBoard && !linkFailed()) {
        // The slot cell is then read raw, and a non-empty reply replaces the label text set by
        // readCode.
        const std::string slot = m_context.link.RawRead(codeAddresses[slotCode]);
        if (!slot.empty())
            lblTargetBoard[slotCode]->setText("CO-CPU Slot: " + QString::fromStdString(slot));
    }
    txtCorrectiveAction->setPlainText(
        correctiveAction(std::stoi(m_codes[correctiveCode], nullptr, 16)));
    showCodeText(*m_commTexts, 4);
    showCodeText(*m_commTexts, 5);
}

// The code's text from its file; a code the file does not explain (or a missing file)
// leaves the box empty, never showing an earlier code's text. A damaged file is told once
// for each version of it; the codes before the damage keep their texts.
void frmTargetBoard::showCodeText(core::CodeTextFile& file, int index) {
    const core::CodeTable* table = file.table();
    const std::string* text = table != nullptr ? table->last(m_codes[index]) : nullptr;
    txtTargetBoard[index]->setText(text != nullptr ? QString::fromStdString(*text) : QString());
    if (const auto damage = file.damageToReport()) {
        m_context.prompter.ask({link::errorNumberText(damage->number, damage->description),
                                "TargetBoard FirstPass", link::Icon::Information,
                                link::Buttons::Ok});
    }
}

void frmTargetBoard::readIdentityByte(int j) {
    if (linkFailed()) return;
    // Byte j is read from B(61424 + j); j = 8, for example, reads B61432.
    const std::string read = m_context.link.RSRead("B" + std::to_string(identFirstByte + j));
    if (linkFailed()) return;
    const QString text = QString::fromStdString(read);
    // The checksum and the revision show the read text as it came.
    if (j == 8) {
        lblRevIdentInPLC[2]->setText(text);
    } else if (j == 9) {
        lblRevIdentInPLC[1]->setText(text);
    } else {
        // The name is padded with character 0, which is no part of it.
        const int code = int(link::leadingInteger(read));
        const QString character = code != 0 ? QString(QChar(code)) : QString();
        // Byte 0 starts the name anew, so a later pass does not append to the name shown by an
        // earlier one.
        lblRevIdentInPLC[0]->setText(j == 0 ? character : lblRevIdentInPLC[0]->text() + character);
    }
}

void frmTargetBoard::finishFirstPass() {
    // On a failed link, Go Online is left as it was, and the next serviceStep switches to offline.
    if (!linkFailed()) cmdGoOnline->hide();
    m_onlineBuilt = true;
    m_passItem = 0;
    m_pollRow = 0;
}

Pace frmTargetBoard::pollStep() {
    const int row = m_pollRow;
    // Rows are polled in turn: with RowCount 8, each row is read every eighth step.
    m_pollRow = (m_pollRow + 1) % RowCount;
    const std::string read = m_context.link.RawRead(rows[row].address);
    if (linkFailed()) {
        // After a failure, polling restarts at row 0, and the next serviceStep takes the offline
        // path.
        m_pollRow = 0;
        return Pace::Continue;
    }
    // A row that is not in use, or is being edited, keeps its text, so polling never overwrites
    // typing.
    if (!read.empty() && rowInUse(row) && !txtSetup[row]->isEditing()) {
        txtSetup[row]->showValue(link::leadingInteger(read));
    }
    return Pace::Continue;
}

void frmTargetBoard::showOffline() {
    cmdGoOnline->show();
    cmdResetFaults->setEnabled(false);
    // Only indexes 0, 1, 4 and 5 hold line edits.
    for (int i : {0, 1, 4, 5}) txtTargetBoard[i]->setText(noLink);
    txtCorrectiveAction->setPlainText(noLink);
    for (QLabel* shown : lblRevIdentInPLC) shown->setEnabled(false);
    for (int row = 0; row < RowCount; ++row) {
        if (m_rowShown[row]) setRowEnabled(row, false);
    }
    setClockControlsEnabled(false);
    m_offlineBuilt = true;
}

void frmTargetBoard::updatePcClock() {
    const QDateTime now = m_pcClock();
    const QTime time = now.time();
    // The labels are redrawn only when the second changes, however often steps come.
    if (m_shownSecond && m_shownSecond->date() == now.date() &&
        m_shownSecond->time().hour() == time.hour() &&
        m_shownSecond->time().minute() == time.minute() &&
        m_shownSecond->time().second() == time.second()) {
        return;
    }
    m_shownSecond = now;
    const QDate date = now.date();
    lblCurrTime->setText(twoDigits(time.hour()) + " : " + twoDigits(time.minute()) + " : " +
                         twoDigits(time.second()));
    lblCurrDate->setText(twoDigits(date.month()) + " - " + twoDigits(date.day()) + " - " +
                         QString::number(date.year()).rightJustified(4, '0'));
}

// ---- commands --------------------------------------------------------------------------------

void frmTargetBoard::writeRow(int row, long long value) {
    const link::RSComm& link = m_context.link;
    // Nothing is written while offline or after a link failure.
    if (!link.OnlineMode || link.CommError) return;
    m_context.link.RSWrite(rows[row].address, std::to_string(value));
}

void frmTargetBoard::writeUnlessFailed(const char* address, int value) {
    // A link failure stops every later write in a sequence, such as the four resets or the three
    // clock writes.
    if (!linkFailed()) m_context.link.RSWrite(address, std::to_string(value));
}

void frmTargetBoard::resetFaults() {
    const link::Answer answer = m_context.prompter.ask(
        {"Target Board will be reinitialized.\r\n\r\nDo you wish to continue?",
         "WARNING - Fault Code Reset!", link::Icon::Critical, link::Buttons::YesNoCancel});
    // Only Yes goes on; No and Cancel change nothing.
    if (answer != link::Answer::Yes) return;
    // The button greys once confirmed, even when offline and nothing is written.
    cmdResetFaults->setEnabled(false);
    if (!m_context.link.OnlineMode) return;
    // These are the cells of codes 5, 4, 1 (also read as code 3) and 0. Every code except the slot
    // is set to 0.
    for (const char* address : {"B8178", "B8179", "B8177", "B8176"}) {
        writeUnlessFailed(address, 0);
    }
    // The next steps read the new codes.
    if (!linkFailed()) {
        // Restarting the first pass rereads the codes and enables Reset Faults again if any code
        // is still nonzero.
        m_onlineBuilt = false;
        m_passItem = 0;
        m_loop->wake();
    }
}

// The time is taken once, so the three writes cannot straddle a change of minute or hour.
void frmTargetBoard::setToCurrentTime() {
    if (!m_context.link.OnlineMode) return;
    const QTime now = m_pcClock().time();
    // Hour, minute and second go to the cells of rows 2, 3 and 4.
    writeUnlessFailed("B43012", now.hour());
    writeUnlessFailed("B43010", now.minute());
    writeUnlessFailed("B43008", now.second());
}

void frmTargetBoard::setToCurrentDate() {
    if (!m_context.link.OnlineMode) return;
    const QDate today = m_pcClock().date();
    writeUnlessFailed("B43016", today.month());
    writeUnlessFailed("B43015", today.day());
    // Only the year's last two digits are written, matching row 7's range of 0 to 99.
    writeUnlessFailed("B43017", today.year() % 100);
}

}  // namespace varnox::screens
