#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "core/AlarmMarkers.h"
#include "core/TrendCells.h"
#include "core/TrendRecord.h"

class QAreaSeries;
class QChart;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

namespace varnox::screens {

// Which Y axis a plotted cell is read against.
enum class TrendAxis { Left, Right };

// A cell as the plot draws it.
struct PlottedCell {
    core::TrendCell cell;
    TrendAxis axis = TrendAxis::Left;
    QColor colour;
};

// What the trend window's chart shows of the record: a line per chosen cell against time
// (broken where a sample failed, thinned to the plot's width when zoomed out), a left and a
// right value axis each fitted to the values it shows, and a shaded band for every alarm from
// its start to its end.
class TrendPlot {
public:
    // The chart must outlive the plot; the plot fills it with its axes.
    explicit TrendPlot(QChart* chart);

    // Draws the cells between `from` and `to`; `now` ends an alarm still active; `width` is
    // how many slices of time the plot area can show apart.
    void draw(const core::TrendRecord& record, const std::vector<PlottedCell>& cells,
              core::TrendTime from, core::TrendTime to, core::TrendTime now, int width);

private:
    struct CellLines {
        QList<QLineSeries*> lines;
        TrendAxis axis = TrendAxis::Left;
    };

    void drawCell(const core::TrendRecord& record, const PlottedCell& plotted, core::TrendTime from,
                  core::TrendTime to, int width);
    void dropCellsOtherThan(const std::vector<PlottedCell>& cells);
    void setLineCount(CellLines& lines, const PlottedCell& plotted, qsizetype count);
    QLineSeries* newLine(const PlottedCell& plotted, bool named);
    void fitValueAxes();
    void drawAlarms(const core::TrendRecord& record, core::TrendTime from, core::TrendTime to,
                    core::TrendTime now);
    QValueAxis* axisOf(TrendAxis axis) const;

    QChart* m_chart;
    QDateTimeAxis* m_time;
    QValueAxis* m_left;
    QValueAxis* m_right;
    // Spans the plot's height for the alarm bands; never shown.
    QValueAxis* m_band;
    std::map<std::string, CellLines> m_cells;
    QList<QAreaSeries*> m_alarmAreas;
    std::vector<core::AlarmSpan> m_alarmSpans;
};

}  // namespace varnox::screens
