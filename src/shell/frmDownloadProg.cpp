#include "frmDownloadProg.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/WindowPlacement.h"

namespace varnox::shell {
namespace {

constexpr int timer1IntervalMs = 250;

}  // namespace

frmDownloadProg::frmDownloadProg(ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName("frmDownloadProg");
    // A fixed border without caption or control box: nothing on it closes the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QString());
    setModal(true);

    fraWaitDisplay = new QGroupBox;
    fraWaitDisplay->setObjectName("fraWaitDisplay");
    lblWaitDisplay = new QLabel("Sending Program at Address: 0000H");
    lblWaitDisplay->setObjectName("lblWaitDisplay");
    lblWaitDisplay->setMinimumWidth(
        lblWaitDisplay->fontMetrics().horizontalAdvance("Reading From Program Address: 0000H  "));
    prgWaitDisplay = new QProgressBar;
    prgWaitDisplay->setObjectName("prgWaitDisplay");
    prgWaitDisplay->setRange(0, 1);
    prgWaitDisplay->setValue(0);
    prgWaitDisplay->setMinimumWidth(160);
    auto* frameLayout = new QHBoxLayout(fraWaitDisplay);
    frameLayout->addWidget(lblWaitDisplay, 1);
    frameLayout->addWidget(prgWaitDisplay);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraWaitDisplay);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(timer1IntervalMs);
    connect(Timer1, &QTimer::timeout, this, &frmDownloadProg::Timer1_Timer);

    lblWaitDisplay->setText(startLabel());
    adjustSize();
    setFixedSize(sizeHint());
    widgets::CenterForm(this);
}

frmDownloadProg::~frmDownloadProg() {
    m_context.programs.setProgramObserver(nullptr);
}

void frmDownloadProg::SetTransferMode(int Mode) {
    m_mode = Mode;
    lblWaitDisplay->setText(startLabel());
}

QString frmDownloadProg::startLabel() const {
    return m_mode == UploadMode ? "Reading Program at Address: " : "Sending Program at Address: ";
}

void frmDownloadProg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_started) return;
    m_started = true;
    // The transfer starts once the window is up, from the event loop.
    QTimer::singleShot(0, this, &frmDownloadProg::RunTransfer);
}

// Neither Esc nor a close request stops a transfer: a dump stopped half way would leave
// the board half programmed.
void frmDownloadProg::reject() {
    if (m_running) return;
    QDialog::reject();
}

void frmDownloadProg::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmDownloadProg::RunTransfer() {
    m_running = true;
    m_context.events.letEventsRun();
    Timer1->start();
    core::ProgramTransfer& programs = m_context.programs;
    programs.setProgramObserver(this);
    if (m_mode == UploadMode) {
        programs.setVerifyUploads(m_context.state.VerifyUploads);
        programs.UploadProgram();
    } else {
        programs.DumpProgram();
    }
    programs.setProgramObserver(nullptr);
    Timer1->stop();
    m_mode = DumpMode;
    m_context.events.letEventsRun();
    m_running = false;
    accept();
}

void frmDownloadProg::Timer1_Timer() {
    showTransferState();
}

// The transfer's state as the label shows it; outside a transfer the label keeps its text.
void frmDownloadProg::showTransferState() {
    const core::ProgramTransfer& transfer = m_context.programs;
    const QString address = QString::fromStdString(transfer.CurrentProgramAdd());
    if (m_mode == UploadMode) {
        if (!transfer.InUploadMode()) return;
        lblWaitDisplay->setText(transfer.ReadingIdent()
                                    ? "Reading Program Ident ... "
                                    : "Reading From Program Address: " + address);
    } else {
        if (!transfer.InProgramMode()) return;
        lblWaitDisplay->setText(transfer.WritingIdent() ? "Writing Program Ident ... "
                                                        : "Writing to Program Address: " + address);
    }
}

// Called by the transfer between two board accesses. The identity is written without
// letting events run, so the window is painted here and now rather than on Timer1's next
// turn, which could come too late to show it.
void frmDownloadProg::programProgress(const core::ProgramTransferState&, std::size_t bytesDone,
                                      std::size_t bytesTotal) {
    showTransferState();
    if (bytesTotal > 0) {
        prgWaitDisplay->setMaximum(static_cast<int>(bytesTotal));
        prgWaitDisplay->setValue(static_cast<int>(std::min(bytesDone, bytesTotal)));
    }
    fraWaitDisplay->repaint();
}

}  // namespace varnox::shell
