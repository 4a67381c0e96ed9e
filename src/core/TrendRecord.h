#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AlarmMarkers.h"
#include "TrendCells.h"
#include "TrendSeries.h"

namespace varnox::core {

// What a trend has recorded: a bounded series for every cell it has sampled (kept when the
// cell is no longer chosen) and the alarm markers.
class TrendRecord {
public:
    static constexpr std::size_t markerCapacity = 10'000;

    explicit TrendRecord(std::size_t capacity = TrendSeries::defaultCapacity)
        : m_capacity(capacity) {}

    void add(const TrendCell& cell, TrendPoint point);
    void addMarker(AlarmMarker marker);

    // The cell's series; nullptr before its first sample.
    const TrendSeries* series(const std::string& key) const;
    const std::deque<AlarmMarker>& markers() const { return m_markers; }
    // The first and the latest time a sample or a marker was recorded.
    std::optional<TrendTime> earliest() const { return m_earliest; }
    std::optional<TrendTime> latest() const { return m_latest; }

    // The cells' samples from `from` to `to` as CSV: a header naming them and an "alarms"
    // column, then a line per sample time (a field left empty where a cell has no value then)
    // and a line per alarm marker, in time order.
    std::string csv(const std::vector<TrendCell>& cells, TrendTime from, TrendTime to) const;

private:
    void saw(TrendTime time);

    std::size_t m_capacity;
    std::map<std::string, TrendSeries> m_series;
    std::deque<AlarmMarker> m_markers;
    std::optional<TrendTime> m_earliest;
    std::optional<TrendTime> m_latest;
};

}  // namespace varnox::core
