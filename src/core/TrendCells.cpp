#include "TrendCells.h"

#include <algorithm>
#include <cctype>

#include "BoardCells.h"
#include "CellNames.h"
#include "SetupRecord.h"
#include "link/BoardAddress.h"

namespace varnox::core {
namespace {

// The parameter rows whose cells the main display shows.
constexpr int goodCansRow = 12;
constexpr int rejectedCansRow = 13;
constexpr int appliedGainRow = 40;
constexpr int pmtAverageRow = 43;
constexpr int rejectThresholdRow = 44;

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool allDigits(std::string_view text, bool hex = false) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                   : std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// Written as a technician types a cell: B, W, D or F and its number, B with a bit ("B36.0"),
// or hexadecimal ending in H. The link's parser reads anything else as some cell too.
bool looksLikeAddress(std::string_view text) {
    if (text.size() < 2) return false;
    if (text.back() == 'H') return allDigits(text.substr(0, text.size() - 1), true);
    const auto dot = text.find('.');
    if (dot != std::string_view::npos) {
        return text.front() == 'B' && allDigits(text.substr(1, dot - 1)) &&
               allDigits(text.substr(dot + 1));
    }
    return std::string_view("BWDF").find(text.front()) != std::string_view::npos &&
           allDigits(text.substr(1));
}

std::uint64_t cellRange(const link::BoardAddress& address) {
    if (address.bit) return 2;
    return std::uint64_t{1} << (8 * address.size());
}

TrendCell counterRate(std::string key, std::string name, const std::string& address) {
    return {std::move(key),
            std::move(name),
            "cans/min",
            address,
            TrendMeasure::RatePerMinute,
            cellRange(*link::parseBoardAddress(address))};
}

std::vector<TrendCell> buildNamedCells() {
    // The board keeps the speed in cans a minute, the applied gain in volts, and the PMT
    // average and the threshold in the PMT input's own counts (0-255).
    return {
        {"cpm", "Machine CPM", "cans/min", cells::machineSpeed},
        {"pmt-average", "PMT average", "counts", parameterAddress(pmtAverageRow)},
        {"gain", "PMT applied gain", "V", parameterAddress(appliedGainRow)},
        {"threshold", "Reject threshold", "counts", parameterAddress(rejectThresholdRow)},
        counterRate("good-rate", "Good cans", parameterAddress(goodCansRow)),
        counterRate("reject-rate", "Rejected cans", parameterAddress(rejectedCansRow)),
    };
}

}  // namespace

std::string TrendCell::caption() const {
    return unit.empty() ? name : name + " (" + unit + ")";
}

const std::vector<TrendCell>& namedTrendCells() {
    static const std::vector<TrendCell> named = buildNamedCells();
    return named;
}

std::optional<TrendCell> trendCell(std::string_view text) {
    const std::string key = trimmed(text);
    const auto& named = namedTrendCells();
    const auto found = std::find_if(named.begin(), named.end(), [&](const TrendCell& cell) {
        return upper(cell.key) == upper(key);
    });
    if (found != named.end()) return *found;
    const std::string typed = upper(key);
    if (!looksLikeAddress(typed)) return std::nullopt;
    const auto address = link::parseBoardAddress(typed);
    if (!address) return std::nullopt;
    const std::string known = cellName(typed);
    return TrendCell{typed,
                     known.empty() ? typed : typed + " " + known,
                     "",
                     typed,
                     TrendMeasure::Level,
                     cellRange(*address)};
}

}  // namespace varnox::core
