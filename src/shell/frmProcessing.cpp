/*
 * A modal window that runs one parameter transfer and is also that transfer's progress sink:
 * core::ParameterTransfer calls setLabel, setMaximum and advance on it and polls cancelRequested.
 * The first showEvent queues RunTransfer on the event loop, and RunTransfer runs the transfer to
 * its end, keeps the outcome and summary, then closes the window with accept. While m_running is
 * set, Cancel and Esc only raise m_cancelRequested, so the window stays up until the transfer has
 * stopped.
 */
#include "frmProcessing.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/WindowPlacement.h"

namespace varnox::shell {

frmProcessing::frmProcessing(ShellContext& context, core::TransferRequest request,
                             core::TransferOptions options, QWidget* parent,
                             std::optional<core::SetupRecord> record)
    : QDialog(parent),
      m_context(context),
      m_request(request),
      m_options(options),
      m_record(std::move(record)) {
    setObjectName("frmProcessing");
    // Without a close-button hint the title bar offers no way out, so the window closes only
    // through reject or RunTransfer's accept.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* frame = new QGroupBox("Processing Request:");
    frame->setObjectName("fraProcessing");
    lblProcessing = new QLabel("Status");
    lblProcessing->setObjectName("lblProcessing");
    prgProcessing = new QProgressBar;
    prgProcessing->setObjectName("prgProcessing");
    prgProcessing->setMinimum(0);
    prgProcessing->setValue(0);
    prgProcessing->setMinimumWidth(320);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(lblProcessing);
    frameLayout->addWidget(prgProcessing);
    lblVerified = new QLabel("verified");
    lblVerified->setObjectName("lblVerified");
    frameLayout->addWidget(lblVerified);
    // The "verified" line is shown only when the options ask for verification.
    lblVerified->setVisible(options.verify);

    cmdCancel = new QPushButton("&Cancel");
    cmdCancel->setObjectName("cmdCancel");
    // Cancel only raises the flag; the transfer reads it through cancelRequested and stops itself.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    setLabel(core::transferLabel(request));
    setMaximum(core::transferMaximum(request));
    adjustSize();
    // The size is fixed after the first label and maximum are in, so that label's width sets the
    // window's.
    setFixedSize(sizeHint());
    widgets::CenterForm(this);
}

void frmProcessing::setLabel(const std::string& label) {
    lblProcessing->setText(QString::fromStdString(label));
}

void frmProcessing::setMaximum(int maximum) {
    prgProcessing->setMaximum(maximum);
    prgProcessing->setValue(0);
}

void frmProcessing::advance(int steps) {
    // Clamped at the maximum: with value 98 and maximum 100, advance(5) leaves 100, not 103.
    prgProcessing->setValue(std::min(prgProcessing->value() + steps, prgProcessing->maximum()));
}

void frmProcessing::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the window again after a hide must not start a second transfer.
    if (m_started) return;
    m_started = true;
    // The transfer starts once the window is up, from the event loop.
    QTimer::singleShot(0, this, &frmProcessing::RunTransfer);
}

// Esc asks the transfer to stop like Cancel; the window closes only when it has.
void frmProcessing::reject() {
    if (m_running) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void frmProcessing::RunTransfer() {
    m_context.events.letEventsRun();
    m_running = true;
    core::ParameterTransfer transfer(m_context.link, m_context.prompter, m_context.events, *this);
    // A given record (an undo's snapshot) is used; otherwise the working set-up as CurrentSetup
    // returns it.
    core::SetupRecord record = m_record ? *m_record : m_context.state.CurrentSetup();
    m_succeeded = transfer.run(m_request, record, m_options);
    m_summary = transfer.verificationSummary();
    // Cleared before closing, so from here on Esc closes the window instead of only raising the
    // cancel flag.
    m_running = false;
    if (transfer.timingDownloaded()) m_context.state.TimingDownloaded = true;
    // What an upload read before it stopped is kept too.
    if (core::isUpload(m_request)) m_context.state.document().takeUpload(std::move(record));
    // The window closes whether or not the transfer succeeded; callers read transferSucceeded and
    // verificationSummary afterwards.
    accept();
}

}  // namespace varnox::shell
