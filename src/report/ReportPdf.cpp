/*
 * Builds the default report page and writes a report to a PDF file. The report is drawn into an
 * in-memory buffer, and the finished bytes go to core::writeFileWhole in a single call, so a
 * failed drawing never touches the file at `path`.
 */
#include "ReportPdf.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QPdfWriter>

#include "ReportPrinter.h"
#include "core/FileAccess.h"

namespace varnox::report {
namespace {

// Inches, because the layout below is built in QPageLayout::Inch.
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
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setCreator(QStringLiteral("VARNOX"));
        writer.setTitle(QString::fromStdString(content.title));
        // A refused layout or a failed drawing returns here, before anything is written to the
        // file.
        if (!writer.setPageLayout(layout) || !PrintReport(writer, content, dateText)) {
            return QStringLiteral("The report could not be drawn on the page.");
        }
    }
    const QByteArray& bytes = pdf.data();
    const auto failure = core::writeFileWhole(
        QFile::encodeName(path).toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (failure) return QString::fromLocal8Bit(failure->description.c_str());
    return std::nullopt;
}

}  // namespace varnox::report
