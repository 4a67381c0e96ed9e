#include "ReportPrinter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

#include "qtcore/GroupedNumber.h"

namespace varnox::report {
namespace {

using core::ReportFont;
using core::ReportMargin;
using core::ReportStep;

constexpr double titleTop = 0.1;
constexpr double headerGap = 0.25;
constexpr double footerGap = 0.1;
// The room a section needs beyond its own lines: the blank line before the next and the
// footer.
constexpr double keepTogetherReserve = 0.9;
constexpr double ruleWidth = 0.01;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Draws the steps on the device's pages; positions are inches from the printable area's top
// left corner, turned into device pixels only where the painter takes them.
class PageWriter {
public:
    PageWriter(QPainter& painter, QPagedPaintDevice& device, QString title, QString dateText)
        : m_painter(painter),
          m_device(device),
          m_dpiX(device.logicalDpiX()),
          m_dpiY(device.logicalDpiY()),
          m_pageWidth(device.width() / m_dpiX),
          m_pageHeight(device.height() / m_dpiY),
          m_title(std::move(title)),
          m_date(std::move(dateText)) {}

    bool write(const std::vector<ReportStep>& steps);

private:
    QFontMetricsF metrics(ReportFont font) const {
        return QFontMetricsF(reportFont(font), &m_device);
    }
    double lineHeight(ReportFont font) const { return metrics(font).lineSpacing() / m_dpiY; }
    double textWidth(ReportFont font, const QString& text) const {
        return metrics(font).horizontalAdvance(text) / m_dpiX;
    }

    void pageHeader();
    QString fittedTitle() const;
    void line(const ReportStep& step);
    void ensureRoom(int lines);
    void endPage();
    void beginPageIfDue();
    void drawText(ReportFont font, double x, const QString& text);
    void rule(double y);

    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    double m_dpiX;
    double m_dpiY;
    double m_pageWidth;
    double m_pageHeight;
    QString m_title;
    QString m_date;
    double m_y = 0;
    int m_page = 1;
    // A page is begun only when something is drawn on it, so the job never ends on an
    // empty page.
    bool m_newPageDue = false;
    bool m_failed = false;
};

bool PageWriter::write(const std::vector<ReportStep>& steps) {
    for (const ReportStep& step : steps) {
        switch (step.kind) {
            case ReportStep::Kind::PageHeader:
                pageHeader();
                break;
            case ReportStep::Kind::Line:
                line(step);
                break;
            case ReportStep::Kind::EnsureRoom:
                ensureRoom(step.lines);
                break;
            case ReportStep::Kind::EndPage:
                endPage();
                break;
        }
        if (m_failed) return false;
    }
    return true;
}

void PageWriter::pageHeader() {
    beginPageIfDue();
    const QString title = fittedTitle();
    const double width = textWidth(ReportFont::PageTitle, title);
    // Centred as the report always was, but never left of the margin.
    const double x = std::max(ReportMargin, (m_pageWidth - width - ReportMargin) / 2);
    m_y = titleTop;
    drawText(ReportFont::PageTitle, x, title);
    m_y += lineHeight(ReportFont::PageTitle);
    const double ruleY = m_y + lineHeight(ReportFont::PageTitle);
    rule(ruleY);
    m_y = ruleY + headerGap;
}

// A file name too long for the page loses its middle rather than running off the paper.
QString PageWriter::fittedTitle() const {
    const double room = (m_pageWidth - 2 * ReportMargin) * m_dpiX;
    return metrics(ReportFont::PageTitle).elidedText(m_title, Qt::ElideMiddle, room);
}

void PageWriter::line(const ReportStep& step) {
    if (!step.texts.empty()) beginPageIfDue();
    for (const auto& text : step.texts) {
        const QString shown = qs(text.text);
        const double x = text.rightAligned ? text.x - textWidth(step.font, shown) : text.x;
        drawText(step.font, x, shown);
    }
    m_y += lineHeight(step.font);
}

// These are the report's only page breaks: a section that does not fit on a whole page
// is not split.
void PageWriter::ensureRoom(int lines) {
    const double needed = lines * lineHeight(ReportFont::Item);
    if (m_y + keepTogetherReserve > m_pageHeight - needed) {
        endPage();
        pageHeader();
    }
}

void PageWriter::endPage() {
    const QString pageText = "Page " + QString::number(m_page);
    m_y = m_pageHeight - lineHeight(ReportFont::Footer) - footerGap;
    drawText(ReportFont::Footer, ReportMargin, m_date);
    drawText(ReportFont::Footer,
             m_pageWidth - textWidth(ReportFont::Footer, pageText) - ReportMargin, pageText);
    rule(m_y - footerGap);
    m_y = 0;
    m_newPageDue = true;
}

void PageWriter::beginPageIfDue() {
    if (!m_newPageDue) return;
    m_newPageDue = false;
    if (!m_device.newPage()) m_failed = true;
    ++m_page;
}

void PageWriter::drawText(ReportFont font, double x, const QString& text) {
    m_painter.setFont(reportFont(font));
    const double baseline = m_y * m_dpiY + metrics(font).ascent();
    m_painter.drawText(QPointF(x * m_dpiX, baseline), text);
}

void PageWriter::rule(double y) {
    m_painter.setPen(QPen(Qt::black, ruleWidth * m_dpiY));
    m_painter.drawLine(QPointF(ReportMargin * m_dpiX, y * m_dpiY),
                       QPointF((m_pageWidth - ReportMargin) * m_dpiX, y * m_dpiY));
}

}  // namespace

core::ReportContent regionalReportContent(const core::SetupRecord& record, const QString& caption,
                                          const QLocale& locale) {
    return core::reportContent(record, caption.toStdString(), [&locale](std::int64_t value) {
        return qtcore::groupedNumber(value, locale).toStdString();
    });
}

QFont reportFont(ReportFont font) {
    struct Style {
        double points;
        bool bold;
    };
    // In ReportFont's order: page title, part title, heading, items, footer.
    static const Style styles[] = {{12, true}, {14, true}, {14, true}, {12, false}, {10, false}};
    const Style style = styles[static_cast<int>(font)];
    QFont result;
    // Times where it is installed, else a font with its metrics: fontconfig's own alias of
    // Times is not taken by Qt's font matching, which falls back to the generic serif.
    result.setFamilies({"Times", "Times New Roman", "Liberation Serif", "Nimbus Roman",
                        "Nimbus Roman No9 L", "TeX Gyre Termes"});
    result.setStyleHint(QFont::Serif);
    // Letters as typed, without ligatures: "Offset" stays six letters to a reader of the file.
    result.setStyleStrategy(QFont::PreferNoShaping);
    result.setPointSizeF(style.points);
    result.setBold(style.bold);
    return result;
}

bool PrintReport(QPagedPaintDevice& device, const core::ReportContent& content,
                 const QString& dateText) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setPen(Qt::black);
    PageWriter writer(painter, device, qs(content.title), dateText);
    const bool written = writer.write(content.steps);
    return painter.end() && written;
}

}  // namespace varnox::report
