#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CounterRate.h"
#include "TrendCells.h"
#include "TrendRecord.h"
#include "link/RSComm.h"

namespace varnox::core {

// What one step of the sampler did.
struct SamplerStep {
    // A cell was read (successfully or not).
    bool read = false;
    // That read was the last of a pass: every chosen cell has its sample of the pass.
    bool passEnded = false;
    // The link failed on the way: every later board operation fails until it is opened again.
    bool linkFailed = false;
    // How long until the next step is due: 0 within a pass, the rest of the interval after.
    link::Duration wait{};
};

// Samples the chosen cells into a trend record: a pass every interval reads each chosen cell
// once, one board read a step, so the caller can serve other work between two reads. A pass
// is stamped with the time it began; a counter's samples are its rate over the time since
// its previous reading (timed on the link's clock, which no change of the time of day moves).
class TrendSampler {
public:
    using WallClock = std::function<TrendTime()>;
    static constexpr link::Duration defaultInterval = std::chrono::seconds(1);

    TrendSampler(link::RSComm& link, TrendRecord& record, WallClock wall);

    // The cells read from the next pass on; a pass under way ends where it is.
    void setCells(std::vector<TrendCell> cells);
    const std::vector<TrendCell>& cells() const { return m_cells; }
    void setInterval(link::Duration interval);
    link::Duration interval() const { return m_interval; }

    // Sampling (re)starts: the next step begins a pass at once, and counters' rates start
    // afresh rather than spanning the time sampling stood still.
    void restart();
    // Reads the next cell of the pass under way, or begins a pass when one is due; reads
    // nothing before then (or with no cell chosen) and says how long to wait.
    SamplerStep step();

    // The pass that ended last: its time and a value per cell, in the order of the cells.
    TrendTime lastPassTime() const { return m_passTime; }
    const std::vector<std::optional<double>>& lastPass() const { return m_passValues; }

private:
    std::optional<double> sample(const TrendCell& cell, const link::BoardRead& read,
                                 link::Duration at);
    CounterRate& rateOf(const TrendCell& cell);

    link::RSComm& m_link;
    TrendRecord& m_record;
    WallClock m_wall;
    std::vector<TrendCell> m_cells;
    std::map<std::string, CounterRate> m_rates;
    link::Duration m_interval = defaultInterval;
    link::Duration m_due{};
    // The next cell of the pass under way; 0 between passes.
    std::size_t m_next = 0;
    TrendTime m_passTime{};
    std::vector<std::optional<double>> m_passValues;
};

}  // namespace varnox::core
