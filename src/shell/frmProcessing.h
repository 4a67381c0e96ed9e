#pragma once

#include <QDialog>
#include <optional>
#include <string>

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
    // `record` is what a download writes and an upload fills: the working set-up unless
    // given (an undo writes a snapshot).
    frmProcessing(ShellContext& context, core::TransferRequest request,
                  core::TransferOptions options = {}, QWidget* parent = nullptr,
                  std::optional<core::SetupRecord> record = std::nullopt);

    // core::Progress
    void setLabel(const std::string& label) override;
    void setMaximum(int maximum) override;
    void advance(int steps) override;
    bool cancelRequested() const override { return m_cancelRequested; }

    bool transferSucceeded() const { return m_succeeded; }
    // See core::ParameterTransfer::verificationSummary.
    const std::string& verificationSummary() const { return m_summary; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void RunTransfer();

    ShellContext& m_context;
    core::TransferRequest m_request;
    core::TransferOptions m_options;
    std::optional<core::SetupRecord> m_record;
    std::string m_summary;
    QLabel* lblProcessing = nullptr;
    QLabel* lblVerified = nullptr;
    QProgressBar* prgProcessing = nullptr;
    QPushButton* cmdCancel = nullptr;
    bool m_started = false;
    bool m_cancelRequested = false;
    bool m_running = false;
    bool m_succeeded = false;
};

}  // namespace varnox::shell
