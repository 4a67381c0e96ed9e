#pragma once

#include <QDialog>

#include "ShellContext.h"
#include "core/ParameterTransfer.h"
#include "core/Progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace varnox::shell {

// The small modal window a parameter transfer runs in: once shown it lets pending events
// run, runs the whole transfer on the working set-up record, and hides itself. Cancel (or
// Esc) stops the transfer at its next row.
class frmProcessing : public QDialog, public core::Progress {
    Q_OBJECT

public:
    frmProcessing(ShellContext& context, core::TransferRequest request, QWidget* parent = nullptr);

    // core::Progress
    void setLabel(const std::string& label) override;
    void setMaximum(int maximum) override;
    void advance(int steps) override;
    bool cancelRequested() const override { return m_cancelRequested; }

    bool transferSucceeded() const { return m_succeeded; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void RunTransfer();

    ShellContext& m_context;
    core::TransferRequest m_request;
    QLabel* lblProcessing = nullptr;
    QProgressBar* prgProcessing = nullptr;
    QPushButton* cmdCancel = nullptr;
    bool m_started = false;
    bool m_cancelRequested = false;
    bool m_running = false;
    bool m_succeeded = false;
};

}  // namespace varnox::shell
