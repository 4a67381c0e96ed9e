#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

#include "core/ReportContent.h"

class QPagedPaintDevice;

namespace varnox::report {

// The report of the working set-up with the region's digit grouping in its shift counts.
core::ReportContent regionalReportContent(const core::SetupRecord& record, const QString& caption,
                                          const QLocale& locale = QLocale());

// The report's fonts, all "Times": fontconfig stands a Times-metric serif in for it where
// Times itself is not installed.
QFont reportFont(core::ReportFont font);

// Draws the report on the device, from the top of its first page, and ends the job (the
// document goes to the printer or the file). `dateText` is the date and time every footer
// shows. False when the device could not be drawn on or did not take the document.
bool PrintReport(QPagedPaintDevice& device, const core::ReportContent& content,
                 const QString& dateText);

}  // namespace varnox::report
