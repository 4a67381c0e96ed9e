/*
 * Turns a parameter row number into a lower-case description of what the row holds. Pocket rows
 * and the last-reject rows get their text built from the row number, and every other row is looked
 * up in a fixed table. A row that matches nothing gets an empty string.
 */
#include "ParameterNames.h"

#include <utility>

#include "SetupRecord.h"

namespace varnox::core {
namespace {

// Rows named one by one. The search is linear and the first match wins, so each row appears here
// only once.
const std::pair<int, const char*> singleRows[] = {
    {12, "current shift, total good cans"},
    {13, "current shift, total rejected cans"},
    {26, "last shift, total good cans"},
    {27, "last shift, total rejected cans"},
    {40, "PMT applied gain (volts)"},
    {41, "PMT input offset value, magnitude"},
    {42, "sign of the PMT input offset value"},
    {43, "PMT average (last 36 good cans)"},
    {44, "PMT input reject threshold"},
    {45, "automatic offset mode"},
    {46, "PMT input offset, magnitude"},
    {47, "sign of the PMT input offset"},
    {48, "desired good can PMT value"},
    {49, "allowed good can error"},
    {50, "automatic gain calibration mode"},
    {51, "calibrated leaker PMT value"},
    {52, "desired calibrated leaker PMT value"},
    {53, "calibrated leaker reject error"},
    {54, "leaker reject threshold"},
    {55, "PMT gain"},
    {56, "PMT input sensitivity"},
    {57, "PMT input"},
    {58, "average PMT input"},
    {59, "PMT deviation up (average)"},
    {60, "PMT deviation down (average)"},
    {61, "deviation count up"},
    {62, "deviation count down"},
    {63, "up peak maximum"},
    {64, "down peak minimum"},
    {65, "average reject value"},
    {66, "number of rejects (last 36 cans)"},
    {75, "Allen-Bradley PLC type"},
    {76, "destination PLC node number"},
    {77, "destination PLC starting file number"},
};

// Callers pass only 2-8, from rows 68-74. For example, 4 falls to the default and gives "4th".
std::string ordinal(int n) {
    const char* suffix = n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

}  // namespace

// Each pocket range restarts its numbering at #1: row 0, row 14 and row 28 each give "pocket #1",
// and row 25 gives "current shift rejects, pocket #12".
std::string parameterName(int row) {
    const auto pocket = [](int number) { return ", pocket #" + std::to_string(number); };
    if (row >= 0 && row <= 11) return "rejects per pocket" + pocket(row + 1);
    if (row >= 14 && row <= 25) return "current shift rejects" + pocket(row - 13);
    if (row >= 28 && row <= 39) return "last shift rejects" + pocket(row - 27);
    if (row == 67) return "last reject value";
    // Row 68 gives ordinal(2) and so "2nd to last reject value"; row 74 gives "8th to last reject
    // value".
    if (row >= 68 && row <= 74) return ordinal(row - 66) + " to last reject value";
    for (const auto& [single, name] : singleRows) {
        if (single == row) return name;
    }
    // Rows outside every range and the table, such as -1 or 78, end here.
    return {};
}

}  // namespace varnox::core
