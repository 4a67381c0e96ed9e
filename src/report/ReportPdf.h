#pragma once

#include <QPageLayout>
#include <QString>
#include <optional>

#include "core/ReportContent.h"

namespace varnox::report {

// The page of a report written straight to a PDF file: the region's paper (Letter where
// the region measures in inches, A4 elsewhere) with the unprintable edge of a usual
// printer, a quarter of an inch all round.
QPageLayout defaultPageLayout(QPageLayout::Orientation orientation);

// Writes the report to the PDF file at `path` as a whole-file write does (core::writeFileWhole):
// an old file there is replaced only once the new one is complete; a FIFO, a device or "-"
// (standard output) is written into; a folder is refused. The reason when it could not be
// written.
std::optional<QString> writeReportPdf(const QString& path, const QPageLayout& layout,
                                      const core::ReportContent& content, const QString& dateText);

}  // namespace varnox::report
