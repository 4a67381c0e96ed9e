#pragma once

#include <QDialog>
#include <QTimer>

#include "ShellContext.h"
#include "core/ProgramProgress.h"

class QGroupBox;
class QLabel;
class QProgressBar;

namespace varnox::shell {

// The small modal window a program dump (or upload) runs in. Showing it runs the whole
// transfer; it closes itself when the transfer ends and the user cannot close it before.
// The transfer's own boxes ask and report; the window only shows where the transfer is.
class frmDownloadProg : public QDialog, public core::ProgramTransferObserver {
    Q_OBJECT

public:
    static constexpr int DumpMode = 0;
    static constexpr int UploadMode = 1;

    explicit frmDownloadProg(ShellContext& context, QWidget* parent = nullptr);
    ~frmDownloadProg() override;

    // For the next showing only: the window goes back to dumping when it closes.
    void SetTransferMode(int Mode);
    int transferMode() const { return m_mode; }

    // core::ProgramTransferObserver
    void programProgress(const core::ProgramTransferState& state, std::size_t bytesDone,
                         std::size_t bytesTotal) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RunTransfer();
    void Timer1_Timer();
    void showTransferState();
    QString startLabel() const;

    ShellContext& m_context;
    QGroupBox* fraWaitDisplay = nullptr;
    QLabel* lblWaitDisplay = nullptr;
    QProgressBar* prgWaitDisplay = nullptr;
    QTimer* Timer1 = nullptr;
    int m_mode = DumpMode;
    bool m_started = false;
    bool m_running = false;
};

}  // namespace varnox::shell
