#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnox::core {

// How a trend turns what a cell holds into the value it shows.
enum class TrendMeasure {
    // The cell's value as it stands (the board keeps it in the unit shown).
    Level,
    // A counter: how fast it grows, per minute, from two successive readings.
    RatePerMinute,
};

// A cell a trend can follow: one of the named ones, or any cell typed by its address.
struct TrendCell {
    // What the command line calls it: "cpm", or the address ("W1234") of a typed cell.
    std::string key;
    // What the window and the log's header call it: "Machine CPM".
    std::string name;
    // The unit of the value shown; empty where the value has none.
    std::string unit;
    std::string address;
    TrendMeasure measure = TrendMeasure::Level;
    // The count after which a counter starts again from 0 (the cell's range).
    std::uint64_t counterRange = 0;

    // "Machine CPM (cans/min)", or the name alone without a unit.
    std::string caption() const;
    bool operator==(const TrendCell&) const = default;
};

// The named cells, in the order the trend window lists them: the machine speed, the PMT
// average, applied gain and reject threshold, and the good and rejected counts as rates.
const std::vector<TrendCell>& namedTrendCells();

// A named cell by its key (any case), or a cell typed by address ("W1234", "b8177", "F18",
// "201FH"), named after what the program knows it to hold. Nothing when the text is neither.
std::optional<TrendCell> trendCell(std::string_view text);

}  // namespace varnox::core
