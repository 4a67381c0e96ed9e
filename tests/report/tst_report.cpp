// The printed report, drawn into PDF files and read back by poppler (words and their boxes
// from pdftotext, the rules from pdftoppm's picture of a page), and File > Print Report
// through the real main window with the print dialog answered from a script.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QtTest>

#include "core/Journal.h"
#include "report/ReportPdf.h"
#include "report/ReportPrinter.h"
#include "shell/frmWaitDisplay.h"
#include "tests/support/FullSetupRecord.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/StepWait.h"
#include "widgets/ServiceLoop.h"

using namespace varnox;
using testing::PdfLine;
using testing::PdfPage;

namespace {

// pdftotext reports word boxes in PDF points, 72 to the inch.
constexpr double pointsPerInch = 72;
// The unprintable edge of the pages the tests print on, and the report's left margin.
constexpr double printerEdge = 0.25;
// The margin is in inches, like printerEdge.
constexpr double margin = core::ReportMargin;
// How far a position read back may lie from where it was put, in points.
constexpr double tolerance = 1;
// Passed as the print date so that footers can be compared as exact text.
const QString fixedDate = QStringLiteral("13.12.2025 10:00:00");

// A4 with a quarter-inch edge on every side, in inches, matching printerEdge, so the printable
// area starts 0.25 inches in from each page edge.
QPageLayout a4(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(printerEdge, printerEdge, printerEdge, printerEdge),
                       QPageLayout::Inch);
}

// Points from the page's left edge of a position in inches from the printable area's left.
double pageX(double inches) {
    // For example, pageX(1) = (0.25 + 1) * 72 = 90 points.
    return (printerEdge + inches) * pointsPerInch;
}

// The printable area's width in inches.
double printableWidth(const PdfPage& page) {
    // A4 portrait is about 595 points wide: 8.27 inches minus two edges of 0.25 gives 7.77 inches.
    return page.width / pointsPerInch - 2 * printerEdge;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A file name long enough to move the title to the margin.
const QString longCaption = "[" + QString(60, 'W') + ".sdt]";

core::ReportContent contentOf(const core::SetupRecord& record, const QString& caption,
                              const QLocale& locale = QLocale::c()) {
    // The C locale is the default, so counts are printed ungrouped unless a test passes a region.
    return report::regionalReportContent(record, caption, locale);
}

// The title font's width of `text` in inches, as the PDF writer measures it.
double titleWidth(const QString& text) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writing to an in-memory buffer creates no file, and it still gives the PDF writer's
    // resolution for the font metrics.
    QPdfWriter writer(&buffer);
    const QFontMetricsF metrics(report::reportFont(core::ReportFont::PageTitle), &writer);
    // Dividing the advance by the writer's logical dpi turns device units into inches.
    return metrics.horizontalAdvance(text) / writer.logicalDpiX();
}

// The rows of the page's picture crossed by a dark rule from margin to margin, in points
// from the page's top.
QList<double> ruleRows(const std::filesystem::path& pdf, int page, const PdfPage& words) {
    // 144 dpi is two pixels per point.
    constexpr int dpi = 144;
    // With -singlefile, pdftoppm names its output prefix plus ".pgm" and adds no page number, and
    // -gray makes that file a PGM.
    const auto prefix = pdf.parent_path() / ("page" + std::to_string(page));
    const auto run = testing::runProgram(
        {"/usr/bin/env", "pdftoppm", "-r", std::to_string(dpi), "-gray", "-f", std::to_string(page),
         "-l", std::to_string(page), "-singlefile", pdf.string(), prefix.string()});
    const QImage image(qs(prefix.string() + ".pgm"));
    // An empty list here makes the caller's count of two rules fail, so no pixels of a missing
    // picture are read.
    if (run.status != 0 || image.isNull()) {
        qWarning("pdftoppm failed: %s", run.err.c_str());
        return {};
    }
    const auto pixel = [&](double points) { return qRound(points * dpi / pointsPerInch); };
    // The scan starts 2 points inside the left margin and ends 2 points inside the right one, so
    // the ends of a rule need not be exact.
    const int from = pixel(pageX(margin) + 2);
    const int to = pixel(pageX(printableWidth(words) - margin) - 2);
    QList<double> rows;
    for (int y = 0; y < image.height(); ++y) {
        // The row counts only if the pixel 3 points left of the margin is light, so a dark band
        // that runs into the margin is not taken for a rule; then every fourth pixel across must
        // be dark.
        bool dark = qGray(image.pixel(pixel(pageX(margin) - 3), y)) > 200;
        for (int x = from; dark && x <= to; x += 4) dark = qGray(image.pixel(x, y)) < 128;
        // One row for each rule, however many pixels thick it is drawn.
        const double points = y * pointsPerInch / dpi;
        // Dark rows less than 2 points below the last one recorded belong to the same rule. For
        // example, rows 100 to 102 are 50 to 51 points, and only 50 is kept.
        if (dark && (rows.isEmpty() || points - rows.back() > 2)) rows << points;
    }
    return rows;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot's _data twin supplies its rows. Every PDF
// goes into m_folder.
class tst_Report : public QObject {
    Q_OBJECT

private:
    testing::TempFolder m_folder;
    // Numbers the files report1.pdf, report2.pdf and so on, so that no render overwrites an
    // earlier one.
    int m_files = 0;

    std::filesystem::path nextPdf() {
        return m_folder.path() / ("report" + std::to_string(++m_files) + ".pdf");
    }

    // The report drawn into a PDF file, read back page by page.
    std::vector<PdfPage> render(const core::ReportContent& content, const QPageLayout& layout,
                                std::filesystem::path* file = nullptr, bool onPrinter = false) {
        const auto pdf = nextPdf();
        // The path lets a caller rasterise the same file afterwards, as ruleRows does.
        if (file) *file = pdf;
        const QString path = qs(pdf.string());
        // The printer path goes through QPrinter and PrintReport at high resolution; the other
        // path uses writeReportPdf, which returns a message only when it fails.
        if (onPrinter) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageLayout(layout);
            // An empty result makes the caller's page count fail before any page is indexed.
            if (!report::PrintReport(printer, content, fixedDate)) return {};
        } else if (const auto failure = report::writeReportPdf(path, layout, content, fixedDate)) {
            qWarning("%s", qPrintable(*failure));
            return {};
        }
        std::string error;
        auto pages = testing::readPdfPages(pdf, &error);
        // Only a warning is given here; the caller's page-count check is what fails the test.
        if (pages.empty()) qWarning("%s", error.c_str());
        return pages;
    }

    std::optional<PdfLine> line(const PdfPage& page, const char* start) {
        auto found = testing::findLine(page, start);
        // The warning names the missing text, which a bare QVERIFY on the result would not.
        if (!found) qWarning("no line \"%s\"", start);
        return found;
    }

private slots:
    void defaultRecordPrintsItsLabelsAndValues();
    void pagesBreakWhereASectionNoLongerFits_data();
    void pagesBreakWhereASectionNoLongerFits();
    void everyPageHasItsTitleFooterAndRules();
    void longFileNamesStayWithinTheMargins_data();
    void longFileNamesStayWithinTheMargins();
    void shiftCountsAreGroupedAsTheRegionDoesAndSetupValuesAreNot_data();
    void shiftCountsAreGroupedAsTheRegionDoesAndSetupValuesAreNot();

    void printCommandPrintsTheWorkingSetupWhileThePleaseWaitWindowStands();
    void cancelledPrintDialogPrintsNothing();
    void changeJournalPartListsTheWritesSinceTheSetupWasOpened();
    void shownWindowLeavesTheBoardAloneWhileTheReportPrints();
    void reportThatCannotBeWrittenIsReportedOnceThePleaseWaitWindowHasGone();
};

void tst_Report::defaultRecordPrintsItsLabelsAndValues() {
    const auto pages =
        render(contentOf(core::defaultSetupRecord(), "[unnamed]"), a4(QPageLayout::Portrait));
    // The default record in portrait takes two pages.
    QCOMPARE(pages.size(), std::size_t{2});

    struct Item {
        int page;
        const char* label;
        const char* value;
        double rightEdge;
    };
    const Item items[] = {
        {0, "1. Automatic Offset Mode:", "Enabled", 5.5},
        // The sign, a blank, then the digits.
        {0, "2. PMT Offset:", "+ 0", 5.5},
        {0, "4. Allowed Good Can Error:", "2", 5.5},
        {0, "2. Calibrated Leaker PMT Value (Input Avg.):", "0", 5.5},
        {0, "5. Leaker Reject Threshold:", "75", 5.5},
        {0, "1. PMT Gain (Voltage 0-1200V):", "1101", 5.5},
        {0, "1. Allen-Bradley PLC Type:", "PLC-5", 5.5},
        {0, "3. Destination PLC Starting File Number:", "10", 5.5},
        {0, "2. PLS Scale Factor:", "360", 5.5},
        {1, "2. Number of Rejects (last 36 cans):", "0", 4},
        {1, "10. 8th to Last Reject Value:", "0", 4},
        {1, "1. Total Good Cans:", "0", 4},
    };
    // A line reads as the label, one space, then the value. Values end 5.5 inches into the
    // printable area on page one and 4 inches on page two, within a point.
    for (const auto& [page, label, value, rightEdge] : items) {
        const auto found = line(pages[page], label);
        QVERIFY(found);
        QCOMPARE(qs(found->text()), QString(label) + " " + value);
        QVERIFY2(qAbs(found->right() - pageX(rightEdge)) < tolerance, label);
    }
    // Headings start at the margin, section letters a quarter inch further in, items at 1 inch and
    // channel setpoints at 1.5 inches.
    const std::pair<const char*, double> leftEdges[] = {
        {"Set-up Parameters", margin},
        {"A. PMT Offset", margin + 0.25},
        {"1. Number of PLS Channels:", 1},
        {"4. Speed Compensation (advance):", 1},
        {"CH00: 15 - 15", 1.5},
        {"CH01: 345 - 165", 1.5},
        {"CH07 (msec): 0", 1.5},
    };
    for (const auto& [text, left] : leftEdges) {
        const auto found = line(pages[0], text);
        QVERIFY(found);
        QVERIFY2(qAbs(found->left() - pageX(left)) < tolerance, text);
    }
    const auto pockets = line(pages[1], "01: 0 07: 0");
    QVERIFY(pockets);
    // "01:" starts at margin + 0.75 and "07:" at margin + 2.75, so the second pocket column lies 2
    // inches to the right of the first.
    QVERIFY(qAbs(pockets->words[0].xMin - pageX(margin + 0.75)) < tolerance);
    QVERIFY(qAbs(pockets->words[2].xMin - pageX(margin + 2.75)) < tolerance);
}

void tst_Report::pagesBreakWhereASectionNoLongerFits_data() {
    // full picks the fully filled record with a long caption instead of the defaults, and
    // onPrinter renders through QPrinter.
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("onPrinter");
    // Each page's first line under the title, and its last line above the footer.
    QTest::addColumn<QStringList>("firstLines");
    QTest::addColumn<QStringList>("lastLines");
    const QStringList portraitFirst{"Set-up Parameters", "Data Collection Counts"};
    const QStringList portraitLast{"CH07:", "06:"};
    // Landscape: section E of the first part and section C of the second do not fit below
    // what comes before them.
    const QStringList landscapeFirst{"Set-up Parameters",
                                     "E. PLS Configuration & Channel Setpoints",
                                     "Data Collection Counts", "C. Current Shift Data"};
    const QStringList landscapeLast{"3. Destination PLC Starting File Number:", "CH07:",
                                    "10. 8th to Last Reject Value:", "06:"};
    // Portrait gives two pages and landscape four, whichever record is used; the printer row
    // checks that QPrinter breaks the pages at the same places.
    QTest::newRow("defaults, portrait") << false << false << false << portraitFirst << portraitLast;
    QTest::newRow("defaults, landscape")
        << false << true << false << landscapeFirst << landscapeLast;
    QTest::newRow("full record, portrait")
        << true << false << false << portraitFirst << portraitLast;
    QTest::newRow("full record, landscape")
        << true << true << false << landscapeFirst << landscapeLast;
    QTest::newRow("landscape on a printer")
        << false << true << true << landscapeFirst << landscapeLast;
}

void tst_Report::pagesBreakWhereASectionNoLongerFits() {
    QFETCH(bool, full);
    QFETCH(bool, landscape);
    QFETCH(bool, onPrinter);
    QFETCH(QStringList, firstLines);
    QFETCH(QStringList, lastLines);
    const auto content = full ? contentOf(testing::fullSetupRecord(), longCaption)
                              : contentOf(core::defaultSetupRecord(), "[unnamed]");
    const auto pages =
        render(content, a4(landscape ? QPageLayout::Landscape : QPageLayout::Portrait), nullptr,
               onPrinter);

    // No empty page follows the last footer.
    QCOMPARE(pages.size(), std::size_t(firstLines.size()));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Orientation is read back from the page size: landscape pages are wider than tall.
        QCOMPARE(pages[i].width > pages[i].height, landscape);
        const auto lines = pages[i].lines();
        // Each page needs at least a title, a first line, a last line and a footer.
        QVERIFY(lines.size() >= 4);
        // lines[0] is the title, so lines[1] is the first line under it, and the line before the
        // last one is the last line above the footer.
        QVERIFY2(lines[1].startsWith(firstLines[i].toStdString()), lines[1].text().c_str());
        const auto& last = lines[lines.size() - 2];
        QVERIFY2(last.startsWith(lastLines[i].toStdString()), last.text().c_str());
        // The footer's last word is the page number, counted from 1.
        QCOMPARE(qs(lines.back().words.back().text), QString::number(i + 1));
    }
}

void tst_Report::everyPageHasItsTitleFooterAndRules() {
    std::filesystem::path pdf;
    const auto pages = render(contentOf(core::defaultSetupRecord(), "[unnamed]"),
                              a4(QPageLayout::Landscape), &pdf);
    // The default record in landscape takes four pages, so the title, footer and rules are checked
    // on each.
    QCOMPARE(pages.size(), std::size_t{4});
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const double width = printableWidth(pages[i]);
        const auto lines = pages[i].lines();
        const PdfLine& title = lines.front();
        QCOMPARE(qs(title.text()), QString("VARNOX Report: [unnamed]"));
        // The title's width comes from its box as read back, in inches.
        const double titleWidth = (title.right() - title.left()) / pointsPerInch;
        // The title's left edge must lie at half of what remains of the printable width after the
        // title and one margin.
        QVERIFY(qAbs(title.left() - pageX((width - titleWidth - margin) / 2)) < tolerance);
        // The title's top must lie 0.1 inch below the printable area's top, within 2 points.
        QVERIFY(qAbs(title.top() - (printerEdge + 0.1) * pointsPerInch) < 2);

        const PdfLine& footer = lines.back();
        // Footer text is the fixed date, then "Page" and the number; it spans exactly from margin
        // to margin.
        QCOMPARE(qs(footer.text()), fixedDate + " Page " + QString::number(i + 1));
        QVERIFY(qAbs(footer.left() - pageX(margin)) < tolerance);
        QVERIFY(qAbs(footer.right() - pageX(width - margin)) < tolerance);

        // A rule under the title and one above the footer, each from margin to margin.
        const QList<double> rules = ruleRows(pdf, int(i) + 1, pages[i]);
        // Exactly two rules are expected; an empty list from a failed pdftoppm fails here.
        QCOMPARE(rules.size(), 2);
        QVERIFY(rules[0] > title.bottom() && rules[0] < lines[1].top());
        QVERIFY(rules[1] > lines[lines.size() - 2].bottom() && rules[1] < footer.top());
        // At least 0.05 inch (3.6 points) must separate the lower rule from the footer's top.
        QVERIFY(footer.top() - rules[1] > 0.05 * pointsPerInch);
    }
}

void tst_Report::longFileNamesStayWithinTheMargins_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("elided");
    // Centred as the report centres its title, this one would start left of the margin.
    const double room = 8.27 - 2 * printerEdge - 2 * margin;
    QString caption = "[.sdt]";
    while (titleWidth("VARNOX Report: " + caption) < room - 0.2) caption.insert(1, 'x');
    QTest::newRow("fits, moved to the margin") << caption << false;
    // 200 W's cannot fit at all, so this title must be shortened.
    QTest::newRow("too long, shortened in the middle") << "[" + QString(200, 'W') + ".sdt]" << true;
}

void tst_Report::longFileNamesStayWithinTheMargins() {
    QFETCH(QString, caption);
    QFETCH(bool, elided);
    const auto pages =
        render(contentOf(core::defaultSetupRecord(), caption), a4(QPageLayout::Portrait));
    QCOMPARE(pages.size(), std::size_t{2});
    for (const PdfPage& page : pages) {
        const PdfLine title = page.lines().front();
        // Either way, the title starts at the margin and ends within the right margin, on every
        // page.
        QVERIFY(qAbs(title.left() - pageX(margin)) < tolerance);
        QVERIFY(title.right() < pageX(printableWidth(page) - margin) + tolerance);
        const QString text = qs(title.text());
        QVERIFY2(text.startsWith("VARNOX Report: [") && text.endsWith(".sdt]"), qPrintable(text));
        // A middle ellipsis (U+2026) marks a shortened title; the opening "VARNOX Report: [" and
        // the closing ".sdt]" are kept.
        QCOMPARE(text.contains(QChar(0x2026)), elided);
        if (!elided) QCOMPARE(text, "VARNOX Report: " + caption);
    }
}

void tst_Report::shiftCountsAreGroupedAsTheRegionDoesAndSetupValuesAreNot_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("million");
    QTest::addColumn<QString>("thousands");
    // en_US groups with commas and de_DE with dots.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "1,000,000"
                           << "1,234";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "1.000.000"
                           << "1.234";
}

void tst_Report::shiftCountsAreGroupedAsTheRegionDoesAndSetupValuesAreNot() {
    QFETCH(QLocale, locale);
    QFETCH(QString, million);
    QFETCH(QString, thousands);
    core::SetupRecord record = core::defaultSetupRecord();
    record.ParamValue[12] = 1'000'000;  // current shift, good cans
    record.ParamValue[28] = 1234;       // last shift, pocket 1
    record.ParamValue[57] = 1'000'000;  // PMT input
    record.ParamValue[76] = 1'234'567;  // DF1 node
    // The region is applied only to shift counts; the set-up values at index 57 and 76 must still
    // print as plain digits.
    const auto pages = render(contentOf(record, "[unnamed]", locale), a4(QPageLayout::Portrait));
    QCOMPARE(pages.size(), std::size_t{2});

    const auto total = line(pages[1], "1. Total Good Cans:");
    QVERIFY(total);
    QCOMPARE(qs(total->text()), "1. Total Good Cans: " + million);
    // The grouped count still ends at the 4-inch value column.
    QVERIFY(qAbs(total->right() - pageX(4)) < tolerance);
    // findLine is called directly because the expected text is built from the row's data.
    QVERIFY(testing::findLine(pages[1], "01: " + thousands.toStdString() + " 07: 0"));
    QVERIFY(line(pages[1], "1. PMT Input: 1000000"));
    QVERIFY(line(pages[0], "2. Destination PLC Node Number: 1234567"));
}

// ---- File > Print Report ---------------------------------------------------------------------

void tst_Report::printCommandPrintsTheWorkingSetupWhileThePleaseWaitWindowStands() {
    // The default region is set to en_US so the count reads 1,234,567, and the scope guard puts
    // the old default back even when a check returns early.
    const QLocale region = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restoreRegion = qScopeGuard([&] { QLocale::setDefault(region); });
    testing::MainWindowFixture f;
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    // The window must be active for the Ctrl+P sent to the focus widget to reach the print
    // command.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    // The parameter is changed only in the open document, so the report must show the working
    // set-up.
    f.window->state().document().setParameter(12, 1'234'567);
    f.window->state().setFileNameCaption("[line 3.sdt]");
    const auto pdf = nextPdf();
    // The next print dialog is answered with PDF output to this file, in landscape A4.
    f.printDialogs.choosePdf(pdf, a4(QPageLayout::Landscape));

    QPointer<shell::frmWaitDisplay> wait;
    QStringList seen;
    // The hook runs while events are processed during printing. Each time the wait window is
    // visible, it records the label and checks that the window is centred on its screen within 2
    // pixels, has no close button and is the active modal widget.
    f.events.hook = [&] {
        wait = f.find<shell::frmWaitDisplay>("frmWaitDisplay");
        if (!wait || !wait->isVisible()) return;
        const QRect screen = wait->screen()->availableGeometry();
        seen << wait->findChild<QLabel*>("lblWaitDisplay")->text();
        QVERIFY(qAbs(wait->geometry().center().x() - screen.center().x()) <= 2);
        QVERIFY(qAbs(wait->geometry().center().y() - screen.center().y()) <= 2);
        QVERIFY(!(wait->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(QApplication::activeModalWidget(), wait.data());
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);

    QCOMPARE(f.printDialogs.asked(), 1);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.front(), QString("Generating Report, Please Standby ..."));
    // The QPointer has become null, so the wait window was destroyed once printing ended.
    QVERIFY(!wait);
    // No message box may appear; if one does, its text is shown.
    QVERIFY2(f.prompter.shown().empty(), f.prompter.unexpectedText().c_str());
    const auto pages = testing::readPdfPages(pdf);
    QCOMPARE(pages.size(), std::size_t{4});
    QVERIFY(pages[0].width > pages[0].height);
    QCOMPARE(qs(pages[3].lines().front().text()), QString("VARNOX Report: [line 3.sdt]"));
    // In landscape the shift counts fall on the fourth page, grouped by the en_US region set
    // above.
    QVERIFY(testing::findLine(pages[3], "1. Total Good Cans: 1,234,567"));
}

// Ticked in the print dialog, the journal's entries since the set-up was made new or opened
// follow the report on pages of their own; unticked, the report is as it always was.
void tst_Report::changeJournalPartListsTheWritesSinceTheSetupWasOpened() {
    testing::MainWindowFixture f;
    // The journal lives in the fixture folder's Support subfolder.
    core::Journal journal(core::Journal::fileIn(f.folder.path() / "Support"));
    // This entry was written before the fixture's set-up, so the printed part must leave it out.
    journal.append(
        {"2000-01-01T00:00:00+00:00", "VARNOX", "B69 before the set-up", "", "1", "written"});
    f.find<QAction>("mnuViewOnline")->trigger();
    // A write while online, which the journal part is expected to list.
    f.window->link().RSWrite("W1108", "5");

    const auto pdf = nextPdf();
    f.printDialogs.tickChangeJournal(true);
    f.printDialogs.choosePdf(pdf, a4(QPageLayout::Portrait));
    f.find<QAction>("mnuFilePrint")->trigger();
    const auto pages = testing::readPdfPages(pdf);
    // Two report pages in portrait, plus one page for the journal.
    QCOMPARE(pages.size(), std::size_t{3});
    QVERIFY(line(pages[2], "Change Journal"));
    QVERIFY(line(pages[2], "W1108 Current shift rejects per pocket #1: 5 (written)"));
    const auto lines = pages[2].lines();
    // Some line on the journal page must mention the main display.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const PdfLine& l) {
        return l.text().find(" Main Display") != std::string::npos;
    }));
    QVERIFY(!testing::findLine(pages[2], "B69 before the set-up"));

    const auto plain = nextPdf();
    f.printDialogs.tickChangeJournal(false);
    f.printDialogs.choosePdf(plain, a4(QPageLayout::Portrait));
    f.find<QAction>("mnuFilePrint")->trigger();
    // With the box unticked, the report is back to its two pages.
    QCOMPARE(testing::readPdfPages(plain).size(), std::size_t{2});
    QVERIFY2(f.leftovers().empty(), f.leftovers().c_str());
}

void tst_Report::cancelledPrintDialogPrintsNothing() {
    testing::MainWindowFixture f;
    f.printDialogs.cancel();
    bool waited = false;
    // The flag is latched: once the wait window has been seen, it stays true.
    f.events.hook = [&] { waited = waited || f.find<QWidget>("frmWaitDisplay") != nullptr; };
    f.find<QAction>("mnuFilePrint")->trigger();
    // The dialog was asked once, but cancelling it must bring up neither the wait window nor a
    // box.
    QCOMPARE(f.printDialogs.asked(), 1);
    QVERIFY(!waited);
    QVERIFY(f.prompter.shown().empty());
}

// The report prints one state of the record: the main display's reads wait meanwhile, and go
// on afterwards.
void tst_Report::shownWindowLeavesTheBoardAloneWhileTheReportPrints() {
    testing::MainWindowFixture f;
    f.window->show();
    f.find<QAction>("mnuViewOnline")->trigger();
    QVERIFY(f.window->link().OnlineMode);
    auto* loop = f.window->childWindow()->findChild<widgets::ServiceLoop*>();
    QVERIFY(loop != nullptr);
    int steps = 0;
    connect(loop, &widgets::ServiceLoop::stepFinished, [&] { ++steps; });
    // Three finished steps show that the main display's reads are running before printing starts.
    STEP_VERIFY_WITHIN(f.window.get(), steps >= 3, 5000);

    f.printDialogs.choosePdf(nextPdf(), a4(QPageLayout::Portrait));
    int stepsWhilePrinting = 0;
    bool waitShown = false;
    // While the wait window exists, events are pumped ten times and any loop steps are counted;
    // none may run during printing.
    f.events.hook = [&] {
        if (!f.find<shell::frmWaitDisplay>("frmWaitDisplay")) return;
        waitShown = true;
        const int before = steps;
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        stepsWhilePrinting += steps - before;
    };
    f.find<QAction>("mnuFilePrint")->trigger();
    // The hook is cleared so that the event processing in STEP_VERIFY_WITHIN below does not run
    // it.
    f.events.hook = nullptr;

    QVERIFY(waitShown);
    QCOMPARE(stepsWhilePrinting, 0);
    const int afterPrinting = steps;
    // Steps must start again within 5 seconds once the report is done.
    STEP_VERIFY_WITHIN(f.window.get(), steps > afterPrinting, 5000);
    QVERIFY(f.prompter.shown().empty());
}

void tst_Report::reportThatCannotBeWrittenIsReportedOnceThePleaseWaitWindowHasGone() {
    testing::MainWindowFixture f;
    // The parent folder does not exist, so the report file cannot be written.
    const auto pdf = m_folder.path() / "no such folder" / "report.pdf";
    f.printDialogs.choosePdf(pdf, a4(QPageLayout::Portrait));
    bool waitWindowAtBox = true;
    // The box is answered with OK, and the hook notes whether the wait window still exists when
    // the box appears.
    f.prompter.respond([&](const link::Message&) {
        waitWindowAtBox = f.find<QWidget>("frmWaitDisplay") != nullptr;
        return link::Answer::Ok;
    });
    f.find<QAction>("mnuFilePrint")->trigger();

    // The expected text is the path, a blank line made of CR LF pairs, then the system's error
    // text, shown as a critical box with only OK.
    const link::Message expected{
        "Cannot write the report file " + pdf.string() + ".\r\n\r\nNo such file or directory",
        "VARNOX", link::Icon::Critical, link::Buttons::Ok};
    QVERIFY2(f.prompter.messages() == std::vector<link::Message>{expected},
             f.prompter.shown().empty() ? "no box" : f.prompter.shown()[0].message.text.c_str());
    QVERIFY(!waitWindowAtBox);
    QVERIFY(!f.find<QWidget>("frmWaitDisplay"));
    // The report does not create the missing folder.
    QVERIFY(!std::filesystem::exists(pdf.parent_path()));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Report)
#include "tst_report.moc"
