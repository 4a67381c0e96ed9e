#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TrendCells.h"
#include "TrendSeries.h"

namespace varnox::core {

// RFC 3339 in UTC to the millisecond: "2026-12-13T18:20:05.250Z".
std::string utcTimeText(TrendTime time);

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);

// A value as a trend writes it: whole numbers as they are, others to two decimals; empty for
// none.
std::string trendValueText(const std::optional<double>& value);

// "time,Machine CPM (cans/min),..." with a line end.
std::string trendCsvHeader(const std::vector<TrendCell>& cells);

// The time and one field a cell, with a line end.
std::string trendCsvRow(TrendTime time, const std::vector<std::optional<double>>& values);

}  // namespace varnox::core
