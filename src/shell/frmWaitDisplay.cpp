/*
 * Shows a fixed-size, application-modal please-wait box centred on the screen while a job runs.
 * showWhile creates it, pumps events so it paints, runs the job, then hides it and pumps again;
 * the unique_ptr deletes it on every exit, an exception included.
 */
#include "frmWaitDisplay.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "widgets/WindowPlacement.h"

namespace varnox::shell {

frmWaitDisplay::frmWaitDisplay(QWidget* parent) : QDialog(parent) {
    setObjectName("frmWaitDisplay");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);

    auto* frame = new QGroupBox;
    frame->setObjectName("fraWaitDisplay");
    lblWaitDisplay = new QLabel("Please Standby ...");
    lblWaitDisplay->setObjectName("lblWaitDisplay");
    lblWaitDisplay->setAlignment(Qt::AlignCenter);
    lblWaitDisplay->setMinimumWidth(280);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(lblWaitDisplay);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);

    // Set before sizing, so the fixed size fits this longer text.
    lblWaitDisplay->setText("Generating Report, Please Standby ...");
    adjustSize();
    setFixedSize(sizeHint());
    widgets::CenterForm(this);
}

void frmWaitDisplay::showWhile(QWidget* parent, link::EventPump& events,
                               const std::function<void()>& job) {
    // Unloaded on every way out of here.
    const auto window = std::make_unique<frmWaitDisplay>(parent);
    window->show();
    // Without this the window would not paint before the job holds the thread.
    events.letEventsRun();
    job();
    events.letEventsRun();
    window->hide();
    events.letEventsRun();
}

}  // namespace varnox::shell
