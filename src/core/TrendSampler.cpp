#include "TrendSampler.h"

#include <algorithm>

namespace varnox::core {

TrendSampler::TrendSampler(link::RSComm& link, TrendRecord& record, WallClock wall)
    : m_link(link), m_record(record), m_wall(std::move(wall)), m_due(link.clock().now()) {}

void TrendSampler::setCells(std::vector<TrendCell> cells) {
    m_cells = std::move(cells);
    m_next = 0;
}

void TrendSampler::setInterval(link::Duration interval) {
    m_interval = std::max(interval, link::Duration{std::chrono::milliseconds(1)});
    // A pass due later than the new interval allows comes sooner.
    m_due = std::min(m_due, m_link.clock().now() + m_interval);
}

void TrendSampler::restart() {
    for (auto& [key, rate] : m_rates) rate.forget();
    m_next = 0;
    m_due = m_link.clock().now();
}

SamplerStep TrendSampler::step() {
    const link::Duration now = m_link.clock().now();
    if (m_cells.empty()) return {.wait = m_interval};
    if (m_next == 0) {
        if (now < m_due) return {.wait = m_due - now};
        m_passTime = m_wall();
        m_passValues.assign(m_cells.size(), std::nullopt);
        // Passes keep to their beat. One that ran so late that it missed the next beat (the
        // board was held) starts the next one's interval anew, rather than a second pass at
        // the same instant.
        m_due += m_interval;
        if (m_due <= now) m_due = now + m_interval;
    }
    const std::size_t index = m_next;
    const TrendCell& cell = m_cells[index];
    const link::BoardRead read = m_link.readCell(cell.address);
    const std::optional<double> value = sample(cell, read, m_link.clock().now());
    m_passValues[index] = value;
    m_record.add(cell, {m_passTime, value});

    SamplerStep result{.read = true, .linkFailed = read.linkFailed};
    m_next = index + 1 == m_cells.size() ? 0 : index + 1;
    if (m_next == 0) {
        result.passEnded = true;
        result.wait = std::max(link::Duration{}, m_due - m_link.clock().now());
    }
    return result;
}

std::optional<double> TrendSampler::sample(const TrendCell& cell, const link::BoardRead& read,
                                           link::Duration at) {
    if (!read.value) return std::nullopt;
    if (cell.measure == TrendMeasure::Level) return static_cast<double>(*read.value);
    if (*read.value < 0) return std::nullopt;
    return rateOf(cell).take(static_cast<std::uint64_t>(*read.value), at);
}

CounterRate& TrendSampler::rateOf(const TrendCell& cell) {
    return m_rates.try_emplace(cell.key, cell.counterRange).first->second;
}

}  // namespace varnox::core
