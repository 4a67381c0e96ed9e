#include "ReportPdf.h"

#include <QLocale>
#include <QPdfWriter>
#include <QSaveFile>

#include "ReportPrinter.h"

namespace varnox::report {
namespace {

constexpr double printerEdge = 0.25;

}  // namespace

QPageLayout defaultPageLayout(QPageLayout::Orientation orientation) {
    const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(inches ? QPageSize::Letter : QPageSize::A4), orientation,
                       QMarginsF(printerEdge, printerEdge, printerEdge, printerEdge),
                       QPageLayout::Inch);
}

std::optional<QString> writeReportPdf(const QString& path, const QPageLayout& layout,
                                      const core::ReportContent& content, const QString& dateText) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("VARNOX"));
        writer.setTitle(QString::fromStdString(content.title));
        if (!writer.setPageLayout(layout) || !PrintReport(writer, content, dateText)) {
            file.cancelWriting();
            return QStringLiteral("The report could not be drawn on the page.");
        }
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

}  // namespace varnox::report
