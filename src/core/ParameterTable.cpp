/*
 * Describes a parameter row for checking its value: a capitalised name and the inclusive range the
 * board may hold there. describeParameter first takes the range of the row's kind of cell, judged
 * from the text parameterAddress gives for the row. It then replaces that range for the few rows
 * listed in settingRanges. The name comes from the last-reject list, then the named rows, and
 * otherwise from the pocket-row builder.
 */
#include "ParameterTable.h"

#include <utility>

#include "SetupRecord.h"

namespace varnox::core {
namespace {

// Inclusive bounds, held in 64 bits so a double word's 4294967295 fits.
struct Range {
    std::int64_t minimum;
    std::int64_t maximum;
};

// What the board address's kind of cell can hold.
Range cellRange(const std::string& address) {
    // A dot in the address marks a single bit, so the range is 0-1 whatever letter comes first.
    if (address.find('.') != std::string::npos) return {0, 1};
    // The first letter picks the cell size: 'W' gives a word and 'D' a double word. Any other
    // letter, or an empty address, counts as a byte.
    switch (address.empty() ? 'B' : address.front()) {
        case 'W':
            return {0, 65535};
        case 'D':
            return {0, 4294967295LL};
        default:
            return {0, 255};
    }
}

// The rows whose settings are narrower than their cell.
const std::pair<int, Range> settingRanges[] = {
    {46, {0, 250}}, {48, {15, 35}}, {49, {0, 20}}, {52, {35, 240}}, {53, {0, 20}}, {56, {0, 7}},
};

// Gives " #n", as in " #3".
std::string pocket(int number) {
    return " #" + std::to_string(number);
}

// Rows 0-11, 14-25 and 28-39 count per pocket; the rest have a name each.
std::string pocketRowName(int row) {
    // Only rows left after the last-reject and named lookups come here. Row 5 gives "Rejects per
    // pocket #6", and row 14 gives "Current shift rejects per pocket #1".
    if (row <= 11) return "Rejects per pocket" + pocket(row + 1);
    if (row >= 14 && row <= 25) return "Current shift rejects per pocket" + pocket(row - 13);
    // The fallback for rows 28-39: row 30 gives "... (spindle) #3".
    return "Last shift rejects per pocket (spindle)" + pocket(row - 27);
}

// Indexed by row - 67, so row 67 is the first entry and row 74 the eighth.
const char* const lastRejectNames[] = {"Last reject value",        "2nd to last reject value",
                                       "3rd to last reject value", "4th to last reject value",
                                       "5th to last reject value", "6th to last reject value",
                                       "7th to last reject value", "8th to last reject value"};

// Matched linearly by row. The texts spell out raw encodings where the board uses them, such as
// sign and mode flags.
const std::pair<int, const char*> namedRows[] = {
    {12, "Current shift, total good cans"},
    {13, "Current shift, total rejected cans"},
    {26, "Last shift, total good cans"},
    {27, "Last shift, total rejected cans"},
    {40, "PMT applied gain (volts)"},
    {41, "PMT input offset value, magnitude"},
    {42, "PMT input offset value, sign (above 0 = minus)"},
    {43, "PMT average (last 36 good cans)"},
    {44, "PMT input reject threshold"},
    {45, "Automatic offset mode (0 = enabled)"},
    {46, "PMT input offset, magnitude"},
    {47, "PMT input offset, sign (above 0 = minus)"},
    {48, "Desired good can PMT value"},
    {49, "Allowed good can error"},
    {50, "Automatic gain calibration mode (0 = enabled)"},
    {51, "Calibrated leaker PMT value (input average)"},
    {52, "Desired calibrated leaker PMT value"},
    {53, "Calibrated leaker reject error"},
    {54, "Leaker reject threshold"},
    {55, "PMT gain (raw, 255 = 1200 V)"},
    {56, "PMT input sensitivity"},
    {57, "PMT input"},
    {58, "Average PMT input"},
    {59, "PMT deviation up (average)"},
    {60, "PMT deviation down (average)"},
    {61, "Deviation count up (number of cans)"},
    {62, "Deviation count down (number of cans)"},
    {63, "Up peak maximum (PMT input)"},
    {64, "Down peak minimum (PMT input)"},
    {65, "Average reject value"},
    {66, "Number of rejects (last 36 cans)"},
    {75, "Allen-Bradley PLC type (0 = PLC-5, 1 = SLC-500)"},
    {76, "Destination PLC node number"},
    {77, "Destination PLC starting file number"},
};

// Checks run in a fixed order: rows 67-74 by index, then the named rows, and only then the pocket
// builder for whatever is left.
std::string parameterName(int row) {
    if (row >= 67 && row <= 74) return lastRejectNames[row - 67];
    for (const auto& [named, name] : namedRows) {
        if (named == row) return name;
    }
    return pocketRowName(row);
}

}  // namespace

// Row 48's cell range is replaced by 15-35, for example, while a row that settingRanges does not
// list keeps its cell's full range.
ParameterDescription describeParameter(int row) {
    Range range = cellRange(parameterAddress(row));
    for (const auto& [narrowed, setting] : settingRanges) {
        // There is no break. Each row appears at most once in settingRanges, so at most one
        // replacement happens.
        if (narrowed == row) range = setting;
    }
    return {parameterName(row), range.minimum, range.maximum};
}

}  // namespace varnox::core
