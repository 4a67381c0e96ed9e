#include "ReportCommand.h"

#include <QDateTime>

#include "Console.h"
#include "SetupFileInput.h"
#include "qtcore/DateText.h"
#include "report/ReportPdf.h"
#include "report/ReportPrinter.h"

namespace varnox::cli {

// The file stands in for the working set-up: its name in the caption's brackets heads every
// page, as the main window would show it.
int runReport(const CliOptions& options) {
    core::SetupDocument document;
    if (!openSetupFile(document, options.file)) return exitFailure;
    const QString caption = QString::fromStdString(document.caption());
    const auto orientation = options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const auto failure = report::writeReportPdf(
        fileInfo(options.pdf).filePath(), report::defaultPageLayout(orientation),
        report::regionalReportContent(document.CurrentSetup(), caption),
        qtcore::generalDate(QDateTime::currentDateTime()));
    if (failure) {
        return fail(
            "cannot write the report file " + options.pdf.string() + ": " + failure->toStdString(),
            exitFailure);
    }
    return 0;
}

}  // namespace varnox::cli
