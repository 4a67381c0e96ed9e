#pragma once

#include <optional>
#include "ShellContext.h"

#include "core/ParameterTransfer.h"
#include "core/Snapshots.h"

class QWidget;

namespace varnox::shell {

// File > Upload (save) Data, Download Data and Export Shift Data: the questions that guard
// them, going ONLINE first when asked to, and the progress window the transfer runs in.
class TransferCommands {
public:
    // `mainWindow` parents the progress window.
    TransferCommands(ShellContext& context, QWidget* mainWindow);

    // Port 0 is the PROG PORT group, 1 the CAL PORT group.
    void UploadData(int port);
    void DownloadData(int port);
    void StartTransfer(core::TransferRequest request);
    void ExportShiftData();
    // File > Undo Last Download: asks, naming the time of the newest snapshot, then writes
    // it back with a verified download of its group. The undo keeps no snapshot of its own,
    // so a second undo writes the same snapshot again rather than undoing the undo.
    void UndoLastDownload();

private:
    bool confirm(const std::string& text, const std::string& title);
    bool ensureOnline();
    void runTransfer(core::TransferRequest request, const core::TransferOptions& options,
                     const std::string& source,
                     std::optional<core::SetupRecord> record = std::nullopt);
    void showSummary(const std::string& summary);

    ShellContext& m_context;
    QWidget* m_mainWindow;
    core::Snapshots m_snapshots;
};

}  // namespace varnox::shell
