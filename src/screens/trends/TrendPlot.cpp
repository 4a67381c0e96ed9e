/*
 * Keeps a QChart in step with a trend record. The constructor adds a bottom time axis, a left and
 * a right value axis, and a hidden 0..1 axis that the alarm bands are drawn against. Each draw
 * titles the value axes with their units and sets the time range, then drops the series of cells
 * no longer plotted. It refills one line series per stretch of each cell's samples, fits both
 * value axes to those points and updates the alarm areas. The line series per cell key, the alarm
 * areas and the spans they were built from persist between draws, so series are reused rather than
 * rebuilt each pass.
 */
#include "TrendPlot.h"

#include <QAreaSeries>
#include <QChart>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <limits>

namespace varnox::screens {
namespace {

// Translucent red: the low alpha of the fill keeps lines under a band readable, while the edge is
// more opaque so a band's ends stand out.
const QColor alarmFill(220, 30, 30, 45);
constexpr int valueTicks = 6;
const QColor alarmEdge(200, 20, 20, 160);

// The count is used as milliseconds since the epoch, both for the QDateTime labels and as the x of
// every plotted point, so the two always agree.
qint64 msOf(core::TrendTime time) {
    return time.time_since_epoch().count();
}

QDateTime dateTimeOf(core::TrendTime time) {
    return QDateTime::fromMSecsSinceEpoch(msOf(time));
}

// The time axis's labels: seconds where the plot shows less than a few hours.
QString timeFormat(core::TrendTime from, core::TrendTime to) {
    using namespace std::chrono_literals;
    // Both limits are inclusive: a 10-minute or exactly 3-hour view gets hh:mm:ss, a 24-hour view
    // gets weekday and time, and anything over 48 hours gets day and month.
    if (to - from <= std::chrono::milliseconds(3h)) return "hh:mm:ss";
    if (to - from <= std::chrono::milliseconds(48h)) return "ddd hh:mm";
    return "dd MMM hh:mm";
}

// Starts inverted (low at the largest double, high at the lowest) so the first point sets both
// bounds, and a range that saw no points reports empty.
struct ValueRange {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    bool empty() const { return low > high; }
};

}  // namespace

// The chart takes the axes as they are added. The band axis is fixed at 0..1 and hidden, so an
// alarm area drawn from y 0 to y 1 always fills the plot's full height whatever values the cells
// show.
TrendPlot::TrendPlot(QChart* chart)
    : m_chart(chart),
      m_time(new QDateTimeAxis),
      m_left(new QValueAxis),
      m_right(new QValueAxis),
      m_band(new QValueAxis) {
    m_time->setObjectName("axTrendTime");
    m_left->setObjectName("axTrendLeft");
    m_right->setObjectName("axTrendRight");
    m_band->setObjectName("axTrendAlarmBand");
    m_time->setTickCount(7);
    m_left->setLabelFormat("%g");
    m_right->setLabelFormat("%g");
    m_band->setRange(0, 1);
    m_band->setVisible(false);
    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_chart->addAxis(m_left, Qt::AlignLeft);
    m_chart->addAxis(m_right, Qt::AlignRight);
    m_chart->addAxis(m_band, Qt::AlignRight);
}

QValueAxis* TrendPlot::axisOf(TrendAxis axis) const {
    return axis == TrendAxis::Left ? m_left : m_right;
}

void TrendPlot::draw(const core::TrendRecord& record, const std::vector<PlottedCell>& cells,
                     core::TrendTime from, core::TrendTime to, core::TrendTime now, int width) {
    // Index 0 collects left-axis units and index 1 right-axis units, each unit once in first-seen
    // order with empty units skipped; e.g. two "counts" cells on the right title that axis just
    // "counts".
    QStringList units[2];
    for (const PlottedCell& plotted : cells) {
        QStringList& side = units[plotted.axis == TrendAxis::Left ? 0 : 1];
        const QString unit = QString::fromStdString(plotted.cell.unit);
        if (!unit.isEmpty() && !side.contains(unit)) side.append(unit);
    }
    m_left->setTitleText(units[0].join(", "));
    m_right->setTitleText(units[1].join(", "));
    m_time->setFormat(timeFormat(from, to));
    m_time->setRange(dateTimeOf(from), dateTimeOf(to));
    // Dropping happens before the cells are drawn because fitValueAxes scans every entry of
    // m_cells, so a cell left in the map would still stretch an axis.
    dropCellsOtherThan(cells);
    for (const PlottedCell& plotted : cells) drawCell(record, plotted, from, to, width);
    // Must follow the drawCell loop and the time range set above: the fit reads the new points and
    // the time axis's bounds back from the chart.
    fitValueAxes();
    drawAlarms(record, from, to, now);
}

void TrendPlot::dropCellsOtherThan(const std::vector<PlottedCell>& cells) {
    // Each kept entry is looked up by key in the cells passed in; erase returns the next iterator,
    // so the loop advances only on the kept branch.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const bool kept = std::any_of(cells.begin(), cells.end(), [&](const PlottedCell& plotted) {
            return plotted.cell.key == it->first;
        });
        if (kept) {
            ++it;
            continue;
        }
        for (QLineSeries* line : it->second.lines) {
            // removeSeries hands the series back to the caller, hence the delete that follows.
            m_chart->removeSeries(line);
            delete line;
        }
        it = m_cells.erase(it);
    }
}

QLineSeries* TrendPlot::newLine(const PlottedCell& plotted, bool named) {
    auto* line = new QLineSeries;
    // A right-axis cell's legend caption ends in an arrow, so the legend tells which axis each
    // line is read against.
    line->setName(QString::fromStdString(plotted.cell.caption()) +
                  (plotted.axis == TrendAxis::Right ? QStringLiteral(" \u2192") : QString()));
    QPen pen(plotted.colour);
    pen.setWidthF(1.6);
    line->setPen(pen);
    m_chart->addSeries(line);
    line->attachAxis(m_time);
    line->attachAxis(axisOf(plotted.axis));
    // Only a cell's first line stands for it in the legend.
    for (QLegendMarker* marker : m_chart->legend()->markers(line)) marker->setVisible(named);
    return line;
}

// A cell broken by failed reads needs a line for each stretch between them.
void TrendPlot::setLineCount(CellLines& lines, const PlottedCell& plotted, qsizetype count) {
    // Lines are attached to their value axis when made, so a cell moved to the other axis has all
    // its lines thrown away and rebuilt against the new one.
    if (lines.axis != plotted.axis) {
        for (QLineSeries* line : lines.lines) {
            m_chart->removeSeries(line);
            delete line;
        }
        lines.lines.clear();
        lines.axis = plotted.axis;
    }
    // At least one line stays even with nothing to draw, so the cell keeps its legend entry. E.g.
    // three stretches give three lines; if the next pass has one, the last two are removed and the
    // first, named line remains.
    count = std::max<qsizetype>(count, 1);
    while (lines.lines.size() < count) lines.lines.append(newLine(plotted, lines.lines.empty()));
    while (lines.lines.size() > count) {
        QLineSeries* line = lines.lines.takeLast();
        m_chart->removeSeries(line);
        delete line;
    }
}

void TrendPlot::drawCell(const core::TrendRecord& record, const PlottedCell& plotted,
                         core::TrendTime from, core::TrendTime to, int width) {
    // A cell with no series yet gets no stretches; setLineCount still leaves it one line, which
    // the loop below empties. The width is kept at least 1 before it reaches plotLines.
    const core::TrendSeries* series = record.series(plotted.cell.key);
    std::vector<core::PlotLine> lines;
    if (series != nullptr) {
        lines = core::plotLines(*series, from, to, static_cast<std::size_t>(std::max(width, 1)));
    }
    auto found = m_cells.find(plotted.cell.key);
    if (found == m_cells.end()) {
        found = m_cells.emplace(plotted.cell.key, CellLines{{}, plotted.axis}).first;
    }
    CellLines& cellLines = found->second;
    setLineCount(cellLines, plotted, static_cast<qsizetype>(lines.size()));
    // An index past the stretches occurs only when there were none and the single kept line is
    // cleared.
    for (qsizetype i = 0; i < cellLines.lines.size(); ++i) {
        QList<QPointF> points;
        if (i < static_cast<qsizetype>(lines.size())) {
            for (const core::PlotPoint& point : lines[std::size_t(i)]) {
                points.append(QPointF(double(msOf(point.time)), point.value));
            }
        }
        cellLines.lines[i]->replace(points);
    }
}

// Each value axis spans what its lines show in the plot's time, with a little room.
void TrendPlot::fitValueAxes() {
    // Only points inside the shown time count, so samples lying outside the time axis's range
    // cannot widen a value axis.
    const qint64 from = m_time->min().toMSecsSinceEpoch();
    const qint64 to = m_time->max().toMSecsSinceEpoch();
    ValueRange ranges[2];
    for (const auto& [key, cellLines] : m_cells) {
        ValueRange& range = ranges[cellLines.axis == TrendAxis::Left ? 0 : 1];
        for (const QLineSeries* line : cellLines.lines) {
            for (const QPointF& point : line->points()) {
                if (point.x() < double(from) || point.x() > double(to)) continue;
                range.low = std::min(range.low, point.y());
                range.high = std::max(range.high, point.y());
            }
        }
    }
    for (int side = 0; side < 2; ++side) {
        QValueAxis* axis = side == 0 ? m_left : m_right;
        // An axis with no cells is hidden but still fitted, to 0..1, so its range is sane when a
        // cell is moved onto it.
        const bool used = std::any_of(m_cells.begin(), m_cells.end(), [&](const auto& entry) {
            return (entry.second.axis == TrendAxis::Left) == (side == 0);
        });
        axis->setVisible(used);
        ValueRange range = ranges[side];
        if (range.empty()) range = {0, 1};
        // Room is 8% of the span but at least 1. E.g. values 10..60 give room 4 and a range of
        // 6..64 before nice numbers; 0.2..0.5 gives room 1 and 0..1.5; -5..5 gives room 1 and
        // -6..6.
        const double room = std::max((range.high - range.low) * 0.08, 1.0);
        // Values that cannot be negative keep the axis at 0 or above.
        const double low = range.low >= 0 ? std::max(range.low - room, 0.0) : range.low - room;
        // Nice numbers change the tick count: each fit starts from the same count again.
        axis->setTickCount(valueTicks);
        axis->setRange(low, range.high + room);
        axis->applyNiceNumbers();
        // Nice numbers can round the minimum below zero even after the clamp above, so a
        // non-negative range is pinned back to 0.
        if (range.low >= 0 && axis->min() < 0) axis->setMin(0);
    }
}

void TrendPlot::drawAlarms(const core::TrendRecord& record, core::TrendTime from,
                           core::TrendTime to, core::TrendTime now) {
    std::vector<core::AlarmSpan> spans;
    // Spans are worked out from the record's first sample, or from the shown start if it is empty.
    // Ones wholly outside the shown time are skipped and the rest are clipped to it.
    const core::TrendTime since = record.earliest().value_or(from);
    for (core::AlarmSpan span : core::alarmSpans(record.markers(), since, now)) {
        if (span.to < from || span.from > to) continue;
        span.from = std::max(span.from, from);
        span.to = std::min(span.to, to);
        spans.push_back(std::move(span));
    }
    // An alarm still active grows with each pass: its band is moved, not made anew.
    const bool sameAlarms =
        std::equal(spans.begin(), spans.end(), m_alarmSpans.begin(), m_alarmSpans.end(),
                   [](const core::AlarmSpan& a, const core::AlarmSpan& b) {
                       return a.from == b.from && a.alarm == b.alarm;
                   });
    if (sameAlarms) {
        // m_alarmAreas was built from m_alarmSpans, so when the spans match there is one area per
        // span and indexing spans by i stays in range.
        for (qsizetype i = 0; i < m_alarmAreas.size(); ++i) {
            const core::AlarmSpan& span = spans[std::size_t(i)];
            const double start = double(msOf(span.from));
            const double end = double(msOf(span.to));
            m_alarmAreas[i]->upperSeries()->replace({QPointF(start, 1), QPointF(end, 1)});
            m_alarmAreas[i]->lowerSeries()->replace({QPointF(start, 0), QPointF(end, 0)});
        }
        m_alarmSpans = std::move(spans);
        return;
    }
    for (QAreaSeries* area : m_alarmAreas) {
        m_chart->removeSeries(area);
        delete area;
    }
    m_alarmAreas.clear();
    for (const core::AlarmSpan& span : spans) {
        auto* top = new QLineSeries;
        auto* bottom = new QLineSeries;
        const double start = double(msOf(span.from));
        const double end = double(msOf(span.to));
        top->append({QPointF(start, 1), QPointF(end, 1)});
        bottom->append({QPointF(start, 0), QPointF(end, 0)});
        auto* area = new QAreaSeries(top, bottom);
        // Parented to the area, so deleting the area in a later rebuild deletes its two bounding
        // lines as well.
        top->setParent(area);
        bottom->setParent(area);
        area->setName(QString::fromStdString(span.alarm));
        area->setBrush(alarmFill);
        area->setPen(QPen(alarmEdge, 1.5));
        m_chart->addSeries(area);
        area->attachAxis(m_time);
        area->attachAxis(m_band);
        // One legend entry for each alarm, however often it came.
        const bool first =
            std::none_of(m_alarmAreas.begin(), m_alarmAreas.end(),
                         [&](const QAreaSeries* shown) { return shown->name() == area->name(); });
        for (QLegendMarker* marker : m_chart->legend()->markers(area)) marker->setVisible(first);
        // The tooltip text is fixed when the area is made, from the clipped start and end times.
        const QString tip = QString::fromStdString(span.alarm) + "\n" +
                            dateTimeOf(span.from).toString("hh:mm:ss") + " - " +
                            dateTimeOf(span.to).toString("hh:mm:ss");
        // The area is the connection's context, so the handler goes away with the area when it is
        // deleted.
        QObject::connect(area, &QAreaSeries::hovered, area, [tip](const QPointF&, bool state) {
            if (state) {
                QToolTip::showText(QCursor::pos(), tip);
            } else {
                QToolTip::hideText();
            }
        });
        m_alarmAreas.append(area);
    }
    m_alarmSpans = std::move(spans);
}

}  // namespace varnox::screens
