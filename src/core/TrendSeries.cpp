/*
 * Stores one cell's samples and reduces a time range of them to the lines a plot draws. between
 * binary-searches the range, which relies on add keeping the deque in time order. plotLines widens
 * the range by one sample on each side, then feeds a LineBuilder either every point or each time
 * slice's lowest and highest point.
 */
#include "TrendSeries.h"

#include <algorithm>

namespace varnox::core {
namespace {

using Iterator = TrendSeries::Points::const_iterator;

// Collects points into lines, starting a new one at a gap while breaks are left.
class LineBuilder {
public:
    explicit LineBuilder(std::size_t maxLines) : m_maxLines(maxLines) {}

    void add(const TrendPoint& point) {
        if (!point.value) {
            gap();
            return;
        }
        // A gap only marks the line broken, so a run of valueless samples opens one new line, not
        // several, and a gap before the first value opens none.
        if (m_lines.empty() || m_broken) m_lines.emplace_back();
        m_broken = false;
        m_lines.back().push_back({point.time, *point.value});
    }
    void gap() {
        // Once maxLines lines exist, gaps no longer break, so the next value extends the last line
        // across the gap.
        if (!m_lines.empty() && m_lines.size() < m_maxLines) m_broken = true;
    }
    std::vector<PlotLine> lines() && { return std::move(m_lines); }

private:
    std::size_t m_maxLines;
    bool m_broken = false;
    std::vector<PlotLine> m_lines;
};

// The lowest and highest valued points of [first, last), in time order; a gap when the
// slice had a sample without a value.
void addSlice(LineBuilder& builder, Iterator first, Iterator last) {
    Iterator lowest = last, highest = last;
    bool gap = false;
    for (Iterator it = first; it != last; ++it) {
        if (!it->value) {
            gap = true;
            continue;
        }
        if (lowest == last || *it->value < *lowest->value) lowest = it;
        if (highest == last || *it->value > *highest->value) highest = it;
    }
    if (lowest != last) {
        // Iterators compare by position, so min and max put the two points in time order; a point
        // that is both lowest and highest is added once.
        builder.add(*std::min(lowest, highest));
        if (lowest != highest) builder.add(*std::max(lowest, highest));
    }
    if (gap) builder.gap();
}

}  // namespace

void TrendSeries::add(TrendPoint point) {
    // A sample at the same time as the last is kept; only an earlier one is refused.
    if (!m_points.empty() && point.time < m_points.back().time) return;
    m_points.push_back(point);
    while (m_points.size() > m_capacity) m_points.pop_front();
}

std::pair<Iterator, Iterator> TrendSeries::between(TrendTime from, TrendTime to) const {
    const auto earlier = [](const TrendPoint& point, TrendTime time) { return point.time < time; };
    const auto later = [](TrendTime time, const TrendPoint& point) { return time < point.time; };
    const Iterator first = std::lower_bound(m_points.begin(), m_points.end(), from, earlier);
    const Iterator last = std::upper_bound(first, m_points.end(), to, later);
    return {first, last};
}

const TrendPoint* TrendSeries::at(TrendTime time) const {
    const auto [first, last] = between(time, time);
    return first == last ? nullptr : &*first;
}

std::vector<PlotLine> plotLines(const TrendSeries& series, TrendTime from, TrendTime to,
                                std::size_t buckets, std::size_t maxLines) {
    auto [first, last] = series.between(from, to);
    if (first != series.points().begin()) --first;
    if (last != series.points().end()) ++last;
    LineBuilder builder(std::max<std::size_t>(maxLines, 1));
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    // Each slice adds at most two points, so thinning pays only beyond two points a bucket: with
    // 10 buckets and 20 points, all are drawn. An empty or reversed range is drawn whole.
    if (count <= 2 * std::max<std::size_t>(buckets, 1) || to <= from) {
        for (Iterator it = first; it != last; ++it) builder.add(*it);
        return std::move(builder).lines();
    }
    const auto span = to - from;
    Iterator sliceStart = first;
    for (std::size_t bucket = 1; bucket <= buckets && sliceStart != last; ++bucket) {
        // Each end is computed from the whole span, multiplying before dividing, so rounding never
        // builds up from slice to slice.
        const TrendTime sliceEnd =
            from + span * static_cast<long long>(bucket) / static_cast<long long>(buckets);
        // The last slice also takes the sample past the end.
        const Iterator sliceLast =
            bucket == buckets ? last : std::find_if(sliceStart, last, [&](const TrendPoint& point) {
                return point.time > sliceEnd;
            });
        addSlice(builder, sliceStart, sliceLast);
        sliceStart = sliceLast;
    }
    return std::move(builder).lines();
}

}  // namespace varnox::core
