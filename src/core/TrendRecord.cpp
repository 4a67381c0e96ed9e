/*
 * Holds a series for each sampled cell key and a bounded list of alarm markers, and tracks the
 * earliest and latest time either brought. A series is created with the record's capacity on its
 * key's first sample. csv merges the chosen cells' sample times in the range with the markers in
 * that range into one time-ordered text.
 */
#include "TrendRecord.h"

#include <set>

#include "TrendCsv.h"

namespace varnox::core {

void TrendRecord::add(const TrendCell& cell, TrendPoint point) {
    auto found = m_series.find(cell.key);
    if (found == m_series.end()) found = m_series.emplace(cell.key, TrendSeries(m_capacity)).first;
    found->second.add(point);
    saw(point.time);
}

void TrendRecord::addMarker(AlarmMarker marker) {
    saw(marker.time);
    m_markers.push_back(std::move(marker));
    while (m_markers.size() > markerCapacity) m_markers.pop_front();
}

void TrendRecord::saw(TrendTime time) {
    if (!m_earliest || time < *m_earliest) m_earliest = time;
    if (!m_latest || time > *m_latest) m_latest = time;
}

const TrendSeries* TrendRecord::series(const std::string& key) const {
    const auto found = m_series.find(key);
    return found == m_series.end() ? nullptr : &found->second;
}

std::string TrendRecord::csv(const std::vector<TrendCell>& cells, TrendTime from,
                             TrendTime to) const {
    std::set<TrendTime> times;
    for (const TrendCell& cell : cells) {
        const TrendSeries* cellSeries = series(cell.key);
        if (cellSeries == nullptr) continue;
        const auto [first, last] = cellSeries->between(from, to);
        for (auto it = first; it != last; ++it) times.insert(it->time);
    }
    // A multimap, since several markers can share one time.
    std::multimap<TrendTime, const AlarmMarker*> markersAt;
    for (const AlarmMarker& marker : m_markers) {
        if (marker.time >= from && marker.time <= to) markersAt.emplace(marker.time, &marker);
    }

    std::string header = trendCsvHeader(cells);
    // Inserted before the final line feed, so the alarms column ends the header line.
    header.insert(header.size() - 1, ",alarms");
    std::string text = header;
    // One comma per cell leaves every cell field empty on a marker line; with two cells the line
    // reads time,,,alarm started.
    const std::string noValues(cells.size(), ',');
    auto marker = markersAt.begin();
    const auto writeMarkersUntil = [&](std::optional<TrendTime> time) {
        // Writes only markers strictly before the given time, so a marker at a sample's exact time
        // follows that sample's row; nullopt writes every marker left.
        for (; marker != markersAt.end() && (!time || marker->first < *time); ++marker) {
            const AlarmMarker& m = *marker->second;
            text += utcTimeText(m.time) + noValues + "," +
                    csvField(m.alarm + (m.started ? " started" : " ended")) + "\n";
        }
    };
    for (const TrendTime time : times) {
        writeMarkersUntil(time);
        std::vector<std::optional<double>> values;
        for (const TrendCell& cell : cells) {
            const TrendSeries* cellSeries = series(cell.key);
            const TrendPoint* point = cellSeries ? cellSeries->at(time) : nullptr;
            values.push_back(point ? point->value : std::nullopt);
        }
        std::string row = trendCsvRow(time, values);
        // Adds an empty alarms field before the line feed, so sample rows have as many fields as
        // the header.
        row.insert(row.size() - 1, ",");
        text += row;
    }
    writeMarkersUntil(std::nullopt);
    return text;
}

}  // namespace varnox::core
