#pragma once

#include "ShellContext.h"
#include "core/ParameterTransfer.h"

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

private:
    bool confirm(const std::string& text, const std::string& title);

    ShellContext& m_context;
    QWidget* m_mainWindow;
};

}  // namespace varnox::shell
