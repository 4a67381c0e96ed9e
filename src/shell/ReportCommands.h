#pragma once

#include <optional>
#include <string>

#include "ShellContext.h"
#include "core/ReportContent.h"
#include "widgets/PrintDialogs.h"
#include "widgets/QtPrintDialogs.h"

class QPrinter;
class QWidget;

namespace varnox::shell {

// File > Print Report: the print dialog, then the report of the working set-up record on
// the chosen printer or PDF file while the please-wait window stands.
class ReportCommands {
public:
    // `mainWindow` parents the dialog and the please-wait window.
    ReportCommands(ShellContext& context, QWidget* mainWindow);

    // Tests answer the print dialog through this.
    void setPrintDialogs(widgets::PrintDialogs& dialogs) { m_dialogs = &dialogs; }

    void FilePrint();

private:
    // The reason, for the user, when the report did not reach the printer or the file.
    std::optional<std::string> printOn(QPrinter& printer) const;
    // The report of the working record, with the options chosen.
    core::ReportContent content() const;

    ShellContext& m_context;
    QWidget* m_mainWindow;
    widgets::QtPrintDialogs m_qtDialogs;
    widgets::PrintDialogs* m_dialogs;
    widgets::ReportOptions m_options;
};

}  // namespace varnox::shell
