#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace varnox::core {

// When a sample was taken: UTC, to the millisecond.
using TrendTime = std::chrono::sys_time<std::chrono::milliseconds>;

struct TrendPoint {
    TrendTime time;
    // None when the read failed, or a counter's rate had no earlier reading to start from.
    std::optional<double> value;
};

// One cell's samples in time order, the oldest dropped once `capacity` are kept, so a run of
// days holds a bounded amount of memory.
class TrendSeries {
public:
    // Two days at one sample a second.
    static constexpr std::size_t defaultCapacity = 172'800;
    using Points = std::deque<TrendPoint>;

    explicit TrendSeries(std::size_t capacity = defaultCapacity) : m_capacity(capacity) {}

    // Samples come in time order; one earlier than the last is refused.
    void add(TrendPoint point);
    const Points& points() const { return m_points; }
    std::size_t capacity() const { return m_capacity; }
    // The samples from `from` to `to`, both included.
    std::pair<Points::const_iterator, Points::const_iterator> between(TrendTime from,
                                                                      TrendTime to) const;
    // The sample taken at exactly `time`, if any.
    const TrendPoint* at(TrendTime time) const;

private:
    std::size_t m_capacity;
    Points m_points;
};

struct PlotPoint {
    TrendTime time;
    double value;
};
using PlotLine = std::vector<PlotPoint>;

// What a plot draws of the series between `from` and `to`: lines broken where a sample has no
// value, reaching one sample past each end so the line meets the plot's edges. With more
// samples than `buckets` allow, each of `buckets` equal slices of time keeps only its lowest
// and highest sample, so a spike stays visible however far the plot is zoomed out. After
// `maxLines` breaks, gaps are bridged.
std::vector<PlotLine> plotLines(const TrendSeries& series, TrendTime from, TrendTime to,
                                std::size_t buckets, std::size_t maxLines = 64);

}  // namespace varnox::core
