/*
 * Keeps the board's shift counters and running-machine I/O cells in board memory. count and
 * countPocket add to the current shift's totals and to the per-pocket records; transfer moves the
 * current shift into the last and zeroes it; resetRejects clears only the since-reset pocket
 * counts. MomentaryFlag remembers the last state of one flag, so each rise from 0 to 1 is reported
 * once. showMachineIo sets the cells a running machine shows at a given time.
 */
#include "ShiftCells.h"

#include <chrono>

#include "CellAddress.h"

namespace varnox::sim {
namespace {

using link::BoardAddress;

// Pocket counts are word cells two bytes apart, so pocket 3 of W1108 is W1114.
constexpr int wordStride = 2;

const BoardAddress currentGood = cellAt("D1100");
const BoardAddress currentRejected = cellAt("D1104");
const BoardAddress currentPockets = cellAt("W1108");
const BoardAddress lastGood = cellAt("D1200");
const BoardAddress lastRejected = cellAt("D1204");
const BoardAddress lastPockets = cellAt("W1208");
// Rejects per pocket since the last reset, and the same counts as the set-up parameters
// hold them.
const BoardAddress sinceResetPockets = cellAt("W1050");
const BoardAddress parameterPockets = cellAt("W1020");

const BoardAddress driveOn = cellAt("B100.0");
const BoardAddress controlPower = cellAt("B100.7");
const BoardAddress syncTimingOutput = cellAt("B101.3");
const BoardAddress syncTimingChannel = cellAt("B170.0");
const BoardAddress lampSensors[] = {cellAt("F80"), cellAt("F81")};
constexpr link::Duration blinkHalfPeriod = std::chrono::milliseconds(250);

BoardAddress pocketCell(BoardAddress first, std::size_t pocket) {
    first.byteNumber += static_cast<int>(pocket) * wordStride;
    return first;
}

// Counters wrap to 0 past the largest value their cell holds.
void addCount(BoardMemory& memory, const BoardAddress& cell, std::int64_t count) {
    // Taking count % wrap first keeps a large count from overflowing the sum. If largest(cell) is
    // 65535, a cell holding 65535 plus 3 gives 2.
    const std::int64_t wrap = BoardMemory::largest(cell) + 1;
    memory.setCell(cell, static_cast<std::uint32_t>((memory.cell(cell) + count % wrap) % wrap));
}

void copyCell(BoardMemory& memory, const BoardAddress& from, const BoardAddress& to) {
    memory.setCell(to, static_cast<std::uint32_t>(memory.cell(from)));
    // The source is zeroed after copying, so the new shift starts from 0.
    memory.setCell(from, 0);
}

}  // namespace

void shift::count(BoardMemory& memory, std::int64_t good, std::int64_t rejected) {
    addCount(memory, currentGood, good);
    addCount(memory, currentRejected, rejected);
}

void shift::countPocket(BoardMemory& memory, std::size_t pocket, std::int64_t rejects) {
    // Each reject is added alike to the current shift, the since-reset count and the set-up
    // parameter copy.
    for (const BoardAddress& first : {currentPockets, sinceResetPockets, parameterPockets}) {
        addCount(memory, pocketCell(first, pocket), rejects);
    }
}

void shift::transfer(BoardMemory& memory) {
    copyCell(memory, currentGood, lastGood);
    copyCell(memory, currentRejected, lastRejected);
    for (std::size_t pocket = 0; pocket < pockets; ++pocket) {
        copyCell(memory, pocketCell(currentPockets, pocket), pocketCell(lastPockets, pocket));
    }
}

void shift::resetRejects(BoardMemory& memory) {
    for (std::size_t pocket = 0; pocket < pockets; ++pocket) {
        memory.setCell(pocketCell(sinceResetPockets, pocket), 0);
    }
}

MomentaryFlag::MomentaryFlag(const char* address) : m_flag(cellAt(address)) {}

bool MomentaryFlag::raisedBy(const BoardMemory& memory, std::uint16_t address) {
    // Writes to other bytes leave m_held as it was, so the flag is checked only when its own byte
    // is written.
    if (address != m_flag.byteNumber) return false;
    const bool wasHeld = m_held;
    m_held = memory.cell(m_flag) != 0;
    // A flag still held from an earlier write gives false until it drops to 0 and rises again.
    return m_held && !wasHeld;
}

void showMachineIo(BoardMemory& memory, bool running, link::Duration now) {
    // Dividing now by 250 ms counts half periods, and even ones are on, so the output blinks twice
    // a second and stays off while the machine is stopped.
    const bool blinkOn = running && (now / blinkHalfPeriod) % 2 == 0;
    memory.setCell(driveOn, running ? 1 : 0);
    memory.setCell(controlPower, 1);
    memory.setCell(syncTimingOutput, blinkOn ? 1 : 0);
    memory.setCell(syncTimingChannel, blinkOn ? 1 : 0);
    for (const BoardAddress& lamp : lampSensors) memory.setCell(lamp, 1);
}

}  // namespace varnox::sim
