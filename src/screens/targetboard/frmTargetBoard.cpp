/*
 * Runs a modal target board dialog with four tab pages: fault codes and status, program identity,
 * network address, and time and date. InitializeForm calls prepare, which reads the program's
 * identity on disk and adapts the pages to its board type, then opens the dialog. The first show
 * restarts the board status and starts a service loop, and that loop calls serviceStep over and
 * over. Each step advances m_status by one board access, and showStep turns the Step it returns
 * into widget changes. closeWindow clears m_open and stops the loop, so a later show starts a
 * fresh session.
 */
#include "frmTargetBoard.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "link/BoardType.h"
#include "link/ErrorText.h"
#include "qtcore/DateText.h"
#include "screens/ScreenControls.h"
#include "widgets/EntryBox.h"
#include "widgets/UpDownArrows.h"
#include "widgets/WindowPlacement.h"

namespace varnox::screens {
namespace {

using Pace = widgets::ServiceLoop::Pace;
using Status = core::TargetBoardStatus;
using Step = Status::Step;

// Stands in the four code texts and the corrective action while the board is offline.
const QString noLink = "Cannot Communicate with Target Board.";
// The caption of a code's label, before the code; the slot and corrective action have none.
const char* const codeCaptions[frmTargetBoard::CodeCount] = {
    "Current Fault: Code = ",      "Last Fault: Code = ",     nullptr, nullptr,
    "Current Comm Error: Code = ", "Last Comm Error: Code = "};
// showIdentityByte reads a byte at checksumByte as the checksum and the one after as the revision,
// and takes any other byte as part of the name.
constexpr int checksumByte = link::IdentityArea::identLength;
constexpr int revisionByte = checksumByte + 1;

// 7 gives "07"; values of two or more digits are unchanged.
QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, '0');
}

core::PcDateTime pcDateTime(const QDateTime& now) {
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// The local time, worked out afresh only when a new second has begun: the window asks before
// every board access, and the time zone makes the local time costly.
frmTargetBoard::PcClock localTimeBySecond() {
    // Starting at second -1 makes the first call always compute the time. The mutable lambda keeps
    // its own cache, so each clock made here has separate state.
    return [second = qint64(-1), local = QDateTime()]() mutable {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        if (now != second) {
            second = now;
            local = QDateTime::currentDateTime();
        }
        return local;
    };
}

}  // namespace

frmTargetBoard::frmTargetBoard(shell::ShellContext& context, QWidget* parent)
    : TargetBoardWindow(parent),
      m_context(context),
      m_status(context.link, context.prompter, context.places),
      m_pcClock(localTimeBySecond()) {
    setObjectName("frmTargetBoard");
    setWindowTitle("Target Board Interface");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    tabTargetBoard = new QTabBar;
    tabTargetBoard->setObjectName("tabTargetBoard");
    for (const char* tab : {"&Fault Codes / Status", "&Program Ident/Revision",
                            "&Set Network Address", "S&et Time && Date"}) {
        tabTargetBoard->addTab(tab);
    }
    cmdDefault = widgets::createFocusSink(this);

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
    layout->addWidget(faultsPage());
    layout->addWidget(identityPage());
    layout->addWidget(networkPage());
    layout->addWidget(clockPage());
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showTab(0);

    connect(tabTargetBoard, &QTabBar::currentChanged, this, &frmTargetBoard::showTab);
    connect(cmdGoOnline, &QPushButton::clicked, this, &frmTargetBoard::goOnline);
    connect(cmdOk, &QPushButton::clicked, this, &frmTargetBoard::closeWindow);
    // These buttons are created by the page builders above, so their connections have to follow
    // those calls.
    connect(cmdResetFaults, &QPushButton::clicked, this, &frmTargetBoard::resetFaults);
    connect(cmdSetToCurrTime, &QPushButton::clicked, this, &frmTargetBoard::setToCurrentTime);
    connect(cmdSetToCurrDate, &QPushButton::clicked, this, &frmTargetBoard::setToCurrentDate);
    // Created last, after every widget that serviceStep touches exists.
    m_loop = new widgets::ServiceLoop(
        context.link, [this] { return serviceStep(); }, this);
}

frmTargetBoard::~frmTargetBoard() = default;

// ---- preparing -------------------------------------------------------------------------------

void frmTargetBoard::InitializeForm(const std::filesystem::path& TavrinFile) {
    // A failed read shows its message and the dialog is never opened.
    if (prepare(TavrinFile)) exec();
}

bool frmTargetBoard::prepare(const std::filesystem::path& TavrinFile) {
    const ProgramOnDiskResult read = readProgramOnDisk(TavrinFile);
    if (read.error) {
        m_context.prompter.ask(
            {link::errorNumberText(read.error->number, read.error->description.toStdString()),
             "InitializeForm", link::Icon::Information, link::Buttons::Ok});
        return false;
    }
    m_disk = read.identity;
    // The board type goes into m_status before applyBoardType, which asks m_status about the slot,
    // the second address and the clock.
    m_status.setBoardType(m_disk.boardType);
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
    const QFileInfo hex(m_disk.hexFile ? QString::fromStdString(m_disk.hexFile->string()) : "");
    // Shows the HEX file's modification date, or "-" when no HEX file was named or it is not on
    // disk.
    lblRevIdentOnDisk[4]->setText(
        m_disk.hexFile && hex.exists() ? qtcore::generalDate(hex.lastModified()) : QString("-"));
    return true;
}

void frmTargetBoard::applyBoardType() {
    // Go Online stays hidden until an offline step shows it.
    cmdGoOnline->hide();
    lblTargetBoard[Status::FaultSlot]->setVisible(m_status.hasFaultSlot());
    m_rowShown.fill(true);
    // Row 0 is always shown; row 1 appears only for a board with a second address.
    m_rowShown[1] = m_status.hasSecondAddress();
    for (QWidget* w : {static_cast<QWidget*>(lblSetupDesc[1]), static_cast<QWidget*>(txtSetup[1]),
                       static_cast<QWidget*>(updSetup[1])}) {
        w->setVisible(m_rowShown[1]);
    }
    if (m_rowShown[1]) txtSetup[1]->showMarker("");
    const bool clock = m_status.hasClock();
    // Rows from 2 up are the clock rows, enabled only when the board type has a clock.
    for (int row = 2; row < RowCount; ++row) {
        txtSetup[row]->showMarker("-");
        setRowEnabled(row, clock);
    }
    setClockControlsEnabled(clock);
}

void frmTargetBoard::setRowEnabled(int row, bool enabled) {
    // Editing is ended before the row is disabled, so text typed into a disabled row is dropped.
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
    return row < 2 ? m_rowShown[row] : txtSetup[row]->isEnabled();
}

// ---- opening and closing ---------------------------------------------------------------------

void frmTargetBoard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Guards against later show events restarting a session that is already running.
    if (m_open) return;
    widgets::CenterForm(this);
    tabTargetBoard->setCurrentIndex(0);
    showTab(0);
    tabTargetBoard->setFocus();
    m_open = true;
    m_status.restart();
    // Clearing the last shown second makes the first step redraw the PC time and date at once.
    m_shownSecond.reset();
    goOnline();
    m_loop->start();
}

void frmTargetBoard::closeWindow() {
    // Cleared before the loop stops, so any step still running returns Rest without touching the
    // board.
    m_open = false;
    m_loop->stop();
    for (widgets::EntryBox* box : txtSetup) box->endEditing();
    done(QDialog::Accepted);
}

void frmTargetBoard::closeEvent(QCloseEvent* event) {
    closeWindow();
    event->accept();
}

// Escape belongs to the entries; it does not close the window.
void frmTargetBoard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void frmTargetBoard::goOnline() {
    // Already online: nothing to do. Otherwise the link is reopened and the loop is woken so the
    // next step runs at once.
    if (m_context.connection.online()) return;
    m_context.connection.goOnlineAfresh();
    m_loop->wake();
}

// ---- the service loop ------------------------------------------------------------------------

Pace frmTargetBoard::serviceStep() {
    // The PC clock labels update even while the window is closed; only the board work depends on
    // m_open.
    updatePcClock();
    if (!m_open) return Pace::Rest;
    // A lost link is handed to the shell before the step, so the step can report going offline.
    if (m_status.linkLost()) m_context.goOffline();
    const Step done = m_status.step();
    showStep(done);
    // The loop only rests after an idle or offline step; every other step asks for the next one at
    // once.
    const bool offline = done.kind == Step::Idle || done.kind == Step::WentOffline;
    return offline ? Pace::Rest : Pace::Continue;
}

void frmTargetBoard::showStep(const Step& done) {
    // A step can both begin a pass and carry a result, so the pass setup runs first.
    if (done.passBegan) showPassBegun();
    switch (done.kind) {
        case Step::WentOffline:
            showOffline();
            break;
        case Step::CodeRead:
            showCode(done.index);
            break;
        case Step::CodeTextsLooked:
            showCodeTexts();
            break;
        case Step::IdentityByteRead:
            showIdentityByte(done.index);
            break;
        case Step::FirstPassDone:
            // Go Online is hidden after a first full pass unless the link has failed.
            if (!m_context.connection.linkFailed()) cmdGoOnline->hide();
            break;
        case Step::RowRead:
            // A read value is shown only when it arrived, its row is in use, and the user is not
            // typing in that entry.
            if (done.value && rowInUse(done.index) && !txtSetup[done.index]->isEditing()) {
                txtSetup[done.index]->showValue(*done.value);
            }
            break;
        case Step::Idle:
            break;
    }
}

void frmTargetBoard::showPassBegun() {
    // Reset stays disabled until showCode reads a code while m_status allows a reset.
    cmdResetFaults->setEnabled(false);
    for (QLabel* shown : lblRevIdentInPLC) shown->setEnabled(true);
    for (int row = 0; row < 2; ++row) {
        if (m_rowShown[row]) setRowEnabled(row, true);
    }
    const bool clock = m_status.hasClock();
    for (int row = 2; row < RowCount; ++row) setRowEnabled(row, clock);
    setClockControlsEnabled(clock);
}

void frmTargetBoard::showCode(int index) {
    if (m_status.resetAllowed()) cmdResetFaults->setEnabled(true);
    const auto code = Status::Code(index);
    if (codeCaptions[index] != nullptr) {
        // The label is the caption, the code text and an "H": code text 1A gives "Current Fault:
        // Code = 1AH".
        lblTargetBoard[index]->setText(codeCaptions[index] +
                                       QString::fromStdString(m_status.code(code)) + "H");
    } else if (code == Status::FaultSlot) {
        showFaultSlot();
    }
}

void frmTargetBoard::showFaultSlot() {
    if (!m_status.hasFaultSlot()) return;
    lblTargetBoard[Status::FaultSlot]->setText("CO-CPU Slot: " +
                                               QString::fromStdString(m_status.faultSlot()));
}

void frmTargetBoard::showCodeTexts() {
    for (const Status::Code code :
         {Status::CurrentFault, Status::LastFault, Status::CurrentComm, Status::LastComm}) {
        txtTargetBoard[code]->setText(QString::fromStdString(m_status.codeText(code)));
    }
    showFaultSlot();
    txtCorrectiveAction->setPlainText(QString::fromStdString(m_status.correctiveText()));
}

// The labels keep what they showed while a failed link leaves a byte unread.
void frmTargetBoard::showIdentityByte(int j) {
    const link::IdentityArea& identity = m_status.identity();
    // A byte the step left unread ends here, so the label keeps its previous text.
    if (!identity.bytes[j]) return;
    if (j == checksumByte) {
        lblRevIdentInPLC[2]->setText(QString::fromStdString(identity.checksumText()));
    } else if (j == revisionByte) {
        lblRevIdentInPLC[1]->setText(QString::fromStdString(identity.revisionText()));
    } else {
        lblRevIdentInPLC[0]->setText(QString::fromLatin1(m_status.identityName()));
    }
}

void frmTargetBoard::showOffline() {
    cmdGoOnline->show();
    cmdResetFaults->setEnabled(false);
    // Indices 0, 1, 4 and 5 are the four code texts, the same codes listed in codeCaptions.
    for (int i : {0, 1, 4, 5}) txtTargetBoard[i]->setText(noLink);
    txtCorrectiveAction->setPlainText(noLink);
    for (QLabel* shown : lblRevIdentInPLC) shown->setEnabled(false);
    for (int row = 0; row < RowCount; ++row) {
        if (m_rowShown[row]) setRowEnabled(row, false);
    }
    setClockControlsEnabled(false);
}

void frmTargetBoard::updatePcClock() {
    const QDateTime now = m_pcClock();
    const QTime time = now.time();
    // Compares down to the second, so the labels are rewritten at most once a second.
    if (m_shownSecond && m_shownSecond->date() == now.date() &&
        m_shownSecond->time().hour() == time.hour() &&
        m_shownSecond->time().minute() == time.minute() &&
        m_shownSecond->time().second() == time.second()) {
        return;
    }
    m_shownSecond = now;
    const QDate date = now.date();
    // 9:05:03 becomes "09 : 05 : 03"; the date is month, day and a year padded to four digits.
    lblCurrTime->setText(twoDigits(time.hour()) + " : " + twoDigits(time.minute()) + " : " +
                         twoDigits(time.second()));
    lblCurrDate->setText(twoDigits(date.month()) + " - " + twoDigits(date.day()) + " - " +
                         QString::number(date.year()).rightJustified(4, '0'));
}

// ---- commands --------------------------------------------------------------------------------

void frmTargetBoard::resetFaults() {
    const Status::ResetOutcome outcome = m_status.resetFaults();
    // A declined reset leaves the button as it is; any other outcome disables it.
    if (outcome == Status::ResetOutcome::Declined) return;
    cmdResetFaults->setEnabled(false);
    // The next steps read the new codes.
    if (outcome == Status::ResetOutcome::Reset) m_loop->wake();
}

void frmTargetBoard::setToCurrentTime() {
    // Sends the same cached PC time the labels show.
    m_status.setTime(pcDateTime(m_pcClock()));
}

void frmTargetBoard::setToCurrentDate() {
    m_status.setDate(pcDateTime(m_pcClock()));
}

}  // namespace varnox::screens
