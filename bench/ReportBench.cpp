// The printed report of a full set-up record (every row large, a long file name) drawn into
// a PDF file, as File > Print Report and varnox-cli report do. Prints the times; not a test.
#include <QDateTime>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../tests/support/FullSetupRecord.h"
#include "qtcore/DateText.h"
#include "report/ReportPdf.h"
#include "report/ReportPrinter.h"

namespace {

using namespace varnox;
using Clock = std::chrono::steady_clock;

constexpr int runs = 15;
constexpr double targetMs = 1000;

// Milliseconds to build the report and write it whole; negative when it failed.
double reportMs(const QString& path, QPageLayout::Orientation orientation) {
    const auto start = Clock::now();
    const QString caption = "[" + QString(120, 'W') + ".sdt]";
    const auto failure =
        report::writeReportPdf(path, report::defaultPageLayout(orientation),
                               report::regionalReportContent(testing::fullSetupRecord(), caption),
                               qtcore::generalDate(QDateTime::currentDateTime()));
    if (failure) {
        std::fprintf(stderr, "the report failed: %s\n", qPrintable(*failure));
        return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool measure(const QString& path, QPageLayout::Orientation orientation, const char* name) {
    const double first = reportMs(path, orientation);
    std::vector<double> times;
    for (int i = 0; i < runs && first >= 0; ++i) times.push_back(reportMs(path, orientation));
    if (first < 0 || std::count_if(times.begin(), times.end(), [](double t) { return t < 0; })) {
        return false;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf(
        "full record, %s: first %.1f ms (fonts loaded), median of %d %.1f ms (%.1f-%.1f)"
        ", target under %.0f ms: %s\n",
        name, first, runs, median, times.front(), times.back(), targetMs,
        median < targetMs ? "met" : "MISSED");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawn without a display, as varnox-cli draws it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath("report.pdf");
    const bool done = measure(path, QPageLayout::Portrait, "portrait") &&
                      measure(path, QPageLayout::Landscape, "landscape");
    return done ? 0 : 1;
}
