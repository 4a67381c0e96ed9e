/*
 * Simulates the PMT reading of each passing can and turns recent readings into the board's PMT
 * cells. inspect draws the level drift, offset drift, leak chance and input from one Mersenne
 * Twister, applies the loaded gain, and stores the reading in three windows: all recent cans, good
 * cans only, and rejects newest first. writeTo derives averages, deviations, peaks and the reject
 * list from those windows without changing them. loadOffset and loadGain read memory, so calling
 * them before inspect lets presets or commands take effect.
 */
#include "PmtModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CellAddress.h"

namespace varnox::sim {
namespace {

using link::BoardAddress;

constexpr int lowestLevel = 26;
constexpr int highestLevel = 34;
constexpr int levelStepOdds = 40;
constexpr int offsetStepOdds = 120;
constexpr int leakOdds = 200;
constexpr int goodSpread = 3;
constexpr int lowestLeak = 90;
constexpr int leakSpan = 150;

const BoardAddress pmtInput = cellAt("B55");
const BoardAddress averageInput = cellAt("B59");
const BoardAddress deviationUp = cellAt("B62");
const BoardAddress deviationDown = cellAt("B63");
const BoardAddress countUp = cellAt("B64");
const BoardAddress countDown = cellAt("B65");
const BoardAddress averageReject = cellAt("B66");
const BoardAddress upPeak = cellAt("B67");
const BoardAddress downPeak = cellAt("B68");
const BoardAddress recentRejects = cellAt("B71");
const BoardAddress lastReject = cellAt("B80");
const BoardAddress offsetMagnitude = cellAt("B1002");
const BoardAddress offsetSign = cellAt("B1003");
const BoardAddress goodAverage = cellAt("B1005");
const BoardAddress rawGain = cellAt("B53");
constexpr double gainExponent = 6.0;
constexpr int highestInput = 255;

// Rounds half up for the non-negative sums used here: a sum of 7 over 2 gives (7+1)/2 = 4. count
// must be above 0, and every caller checks for empty first.
std::uint32_t roundedMean(int sum, std::size_t count) {
    const auto n = static_cast<int>(count);
    return static_cast<std::uint32_t>((sum + n / 2) / n);
}

}  // namespace

void PmtModel::loadOffset(const BoardMemory& memory) {
    const auto magnitude = static_cast<int>(memory.cell(offsetMagnitude));
    // A sign cell above 0 means negative: magnitude 12 with sign 1 loads as -12, the same
    // convention writeOffset writes.
    m_offset = memory.cell(offsetSign) > 0 ? -magnitude : magnitude;
}

void PmtModel::loadGain(const BoardMemory& memory) {
    m_gain = static_cast<int>(memory.cell(rawGain));
}

int PmtModel::amplified(int input) const {
    if (m_gain <= 0) return input;
    // Example: gain 250 scales input 30 by (250/234)^6, about 1.49, which rounds to 45; gain 234
    // leaves 30 unchanged.
    const double scaled = input * std::pow(double(m_gain) / levelGain, gainExponent);
    // Clamped to 0..255 so the result fits the byte it is stored as.
    return static_cast<int>(std::clamp(std::lround(scaled), 0L, long(highestInput)));
}

bool PmtModel::inspect() {
    m_level = std::clamp(m_level + step(levelStepOdds), lowestLevel, highestLevel);
    // An offset put outside the usual band by hand may only drift back towards it.
    const int moved = m_offset + step(offsetStepOdds);
    if (std::abs(moved) <= widestOffset || std::abs(moved) < std::abs(m_offset)) m_offset = moved;
    // A leak is a draw of 0 out of 200.
    const bool leaks = below(leakOdds) == 0;
    const int input =
        leaks ? lowestLeak + below(leakSpan) : m_level + below(2 * goodSpread + 1) - goodSpread;
    remember(static_cast<std::uint8_t>(amplified(input)), leaks);
    return leaks;
}

void PmtModel::writeTo(BoardMemory& memory) const {
    writeInputs(memory);
    writeGoodCans(memory);
    writeRejects(memory);
    writeOffset(memory);
}

void PmtModel::zeroOffset(BoardMemory& memory) {
    memory.setCell(offsetMagnitude, 0);
    memory.setCell(offsetSign, 0);
}

// Modulo keeps the sequence the same on every standard library, where the distributions
// may differ.
int PmtModel::below(int bound) {
    return static_cast<int>(m_random() % std::uint32_t(bound));
}

// -1 or +1, each one time in `odds`; else 0.
int PmtModel::step(int odds) {
    const int draw = below(odds);
    return draw == 0 ? -1 : draw == 1 ? 1 : 0;
}

void PmtModel::remember(std::uint8_t input, bool rejected) {
    m_recent.push_back({input, rejected});
    // Each window holds at most 36 cans, and once full, every new can pushes out the oldest.
    if (m_recent.size() > recentCans) m_recent.pop_front();
    if (rejected) {
        // Rejects are kept newest first, so index 0 goes to B80, and the oldest of eight falls off
        // the back.
        m_rejects.push_front(input);
        if (m_rejects.size() > keptRejects) m_rejects.pop_back();
        return;
    }
    m_goodInputs.push_back(input);
    if (m_goodInputs.size() > recentCans) m_goodInputs.pop_front();
}

void PmtModel::writeInputs(BoardMemory& memory) const {
    if (m_recent.empty()) return;
    int sum = 0;
    for (const Can& can : m_recent) sum += can.input;
    memory.setCell(pmtInput, m_recent.back().input);
    memory.setCell(averageInput, roundedMean(sum, m_recent.size()));
}

// Deviations, their counts and the peaks are taken against the good-can average.
void PmtModel::writeGoodCans(BoardMemory& memory) const {
    if (m_goodInputs.empty()) return;
    int sum = 0;
    for (const std::uint8_t input : m_goodInputs) sum += input;
    // Example: good inputs 29, 30 and 32 give a mean of (91+1)/3 = 30, one can above by 2 and one
    // below by 1; the 30 counts on neither side.
    const auto mean = static_cast<int>(roundedMean(sum, m_goodInputs.size()));
    int ups = 0, downs = 0, upSum = 0, downSum = 0;
    for (const std::uint8_t input : m_goodInputs) {
        if (input > mean) {
            ++ups;
            upSum += input - mean;
        } else if (input < mean) {
            ++downs;
            downSum += mean - input;
        }
    }
    const auto [lowest, highest] = std::minmax_element(m_goodInputs.begin(), m_goodInputs.end());
    memory.setCell(goodAverage, static_cast<std::uint32_t>(mean));
    // A side with no deviating cans gets 0 instead of a division by zero.
    memory.setCell(deviationUp, ups > 0 ? roundedMean(upSum, std::size_t(ups)) : 0);
    memory.setCell(deviationDown, downs > 0 ? roundedMean(downSum, std::size_t(downs)) : 0);
    memory.setCell(countUp, static_cast<std::uint32_t>(ups));
    memory.setCell(countDown, static_cast<std::uint32_t>(downs));
    memory.setCell(upPeak, *highest);
    memory.setCell(downPeak, *lowest);
}

void PmtModel::writeRejects(BoardMemory& memory) const {
    const auto inWindow = std::count_if(m_recent.begin(), m_recent.end(),
                                        [](const Can& can) { return can.rejected; });
    memory.setCell(recentRejects, static_cast<std::uint32_t>(inWindow));
    int sum = 0;
    // All eight reject cells are written on every call, with 0 past the kept rejects, so cells
    // left from earlier rejects are cleared; the zeros add nothing to the sum, and the average
    // divides only by the rejects actually kept.
    for (std::size_t i = 0; i < keptRejects; ++i) {
        BoardAddress cell = lastReject;
        cell.byteNumber += static_cast<int>(i);
        const std::uint8_t value = i < m_rejects.size() ? m_rejects[i] : 0;
        memory.setCell(cell, value);
        sum += value;
    }
    memory.setCell(averageReject, m_rejects.empty() ? 0 : roundedMean(sum, m_rejects.size()));
}

void PmtModel::writeOffset(BoardMemory& memory) const {
    memory.setCell(offsetMagnitude, static_cast<std::uint32_t>(std::abs(m_offset)));
    memory.setCell(offsetSign, m_offset < 0 ? 1 : 0);
}

}  // namespace varnox::sim
