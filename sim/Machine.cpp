/*
 * Simulates the inspection machine lazily. catchUp() turns the clock time since m_caughtUp into
 * cans, counts them in board memory and ends a calibration that is due. written() acts on the PC's
 * writes to command flags. start(), stop() and setSpeed() call catchUp() first, so time already
 * passed is counted under the old state and speed. Each of them then tells the resolver drive the
 * new turns per minute.
 */
#include "Machine.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "CellAddress.h"
#include "ShiftCells.h"

namespace varnox::sim {
namespace {

using link::BoardAddress;

constexpr std::int64_t nanosecondsPerMinute = 60'000'000'000;
constexpr std::int64_t rawGainTop = 255;
constexpr std::int64_t gainVoltsTop = 1200;

const BoardAddress speedCell = cellAt("W580");
const BoardAddress rawGain = cellAt("B53");
const BoardAddress appliedGain = cellAt("W1000");
const BoardAddress threshold = cellAt("B1004");
const BoardAddress gainUp = cellAt("F75");
const BoardAddress gainDown = cellAt("F76");
const BoardAddress thresholdUp = cellAt("F77");
const BoardAddress thresholdDown = cellAt("F78");
const BoardAddress calibrateFlag = cellAt("F79");
const BoardAddress calibrating = cellAt("F34");
const BoardAddress calibrationAllowed = cellAt("F42");
const BoardAddress maintReset = cellAt("B36.6");
const BoardAddress offsetHighAlarm = cellAt("B34.4");
const BoardAddress offsetLowAlarm = cellAt("B34.5");

// The result is clamped to 0..largest(cell), so a step past either end leaves the cell at that
// end.
void stepByte(BoardMemory& memory, const BoardAddress& cell, int by) {
    memory.setCell(cell, static_cast<std::uint32_t>(std::clamp<std::int64_t>(
                             memory.cell(cell) + by, 0, BoardMemory::largest(cell))));
}

// Whether the PC's write to `address` set the flag; the board clears a flag it acts on.
bool takeFlag(BoardMemory& memory, std::uint16_t address, const BoardAddress& flag) {
    // The address is compared first, so a write to any other byte never clears this flag. A flag
    // left at zero is ignored.
    if (address != flag.byteNumber || memory.cell(flag) == 0) return false;
    memory.setCell(flag, 0);
    return true;
}

}  // namespace

Machine::Machine(Board& board, const link::Clock& clock, std::uint32_t seed)
    : m_board(board), m_clock(clock), m_pmt(seed), m_caughtUp(clock.now()) {}

Machine::~Machine() {
    // Detaches only while this machine is still the board's observer, so an observer set later
    // stays in place.
    if (m_board.observer() == this) m_board.setObserver(nullptr);
}

void Machine::start() {
    m_board.setObserver(this);
    // Runs while still stopped: time spent stopped moves m_caughtUp forward without producing
    // cans.
    catchUp();
    m_running = true;
    m_board.memory().setCell(speedCell, static_cast<std::uint32_t>(m_speed));
    showCalibrationAllowed();
    showMachineIo(m_board.memory(), true, m_clock.now());
    turnResolver();
}

void Machine::stop() {
    // Runs even when already stopped, so counting up to this moment never depends on the running
    // state.
    catchUp();
    if (!m_running) return;
    m_running = false;
    m_board.memory().setCell(speedCell, 0);
    showCalibrationAllowed();
    showMachineIo(m_board.memory(), false, m_clock.now());
    turnResolver();
}

void Machine::setSpeed(int cansPerMinute) {
    // Cans so far passed at the old pace.
    catchUp();
    m_speed = std::clamp(cansPerMinute, 1, fastestSpeed);
    if (!m_running) return;
    m_board.memory().setCell(speedCell, static_cast<std::uint32_t>(m_speed));
    turnResolver();
}

void Machine::setDrive(Drive drive) {
    m_drive = std::move(drive);
    turnResolver();
}

void Machine::turnResolver() const {
    if (!m_drive) return;
    // Rounds to the nearest turn: 600 cpm gives (600 + 6) / 12 = 50 rpm, and 605 gives 50. A
    // stopped machine gives 0.
    m_drive(m_running ? (m_speed + cansPerTurn / 2) / cansPerTurn : 0);
}

void Machine::catchUp() {
    const link::Duration now = m_clock.now();
    // An unchanged or earlier clock reading changes nothing.
    if (now <= m_caughtUp) return;
    const link::Duration elapsed = now - m_caughtUp;
    m_caughtUp = now;
    if (m_running) produce(cansIn(elapsed));
    // Runs whether or not the machine is running, so a calibration still ends on time after a
    // stop.
    finishCalibrationBy(now);
    showMachineIo(m_board.memory(), m_running, now);
}

void Machine::written(std::uint16_t address) {
    BoardMemory& memory = m_board.memory();
    if (address == rawGain.byteNumber) showAppliedGain();
    if (takeFlag(memory, address, gainUp)) stepGain(1);
    if (takeFlag(memory, address, gainDown)) stepGain(-1);
    if (takeFlag(memory, address, thresholdUp)) stepThreshold(1);
    if (takeFlag(memory, address, thresholdDown)) stepThreshold(-1);
    if (takeFlag(memory, address, calibrateFlag)) calibrate();
    if (takeFlag(memory, address, maintReset)) resetMaintAlarm();
    if (m_endOfShift.raisedBy(memory, address)) shift::transfer(memory);
    if (m_resetRejects.raisedBy(memory, address)) shift::resetRejects(memory);
}

// Whole minutes and the rest apart, so no product overflows however long the gap.
std::int64_t Machine::cansIn(link::Duration elapsed) {
    // Example at 600 cpm over 90 s: one whole minute gives 600 cans. The other 30 s adds 30e9 ×
    // 600 = 18e12 to m_partCan, which is 300 cans, so the total is 900 with a remainder of 0.
    const std::int64_t minutes = elapsed / std::chrono::minutes(1);
    m_partCan += (elapsed % std::chrono::minutes(1)).count() * m_speed;
    const std::int64_t cans = minutes * m_speed + m_partCan / nanosecondsPerMinute;
    m_partCan %= nanosecondsPerMinute;
    return cans;
}

void Machine::produce(std::int64_t cans) {
    if (cans <= 0) return;
    BoardMemory& memory = m_board.memory();
    // Offset and gain are read from memory before inspecting, so values the PC wrote since the
    // last batch apply.
    m_pmt.loadOffset(memory);
    m_pmt.loadGain(memory);
    // Pockets take cans in turn. m_nextPocket persists between batches, so the rotation carries on
    // from where the last batch stopped.
    std::array<std::int64_t, pockets> rejects{};
    for (std::int64_t i = 0; i < cans; ++i) {
        if (m_pmt.inspect()) ++rejects[m_nextPocket];
        m_nextPocket = (m_nextPocket + 1) % pockets;
    }
    const std::int64_t rejected = std::accumulate(rejects.begin(), rejects.end(), std::int64_t{0});
    shift::count(memory, cans - rejected, rejected);
    for (std::size_t pocket = 0; pocket < pockets; ++pocket) {
        shift::countPocket(memory, pocket, rejects[pocket]);
    }
    m_pmt.writeTo(memory);
}

void Machine::finishCalibrationBy(link::Duration now) {
    // A calibration ends at the first catch-up at or after its end time, which may be later than
    // that time.
    if (!m_calibrationEnd || now < *m_calibrationEnd) return;
    m_calibrationEnd.reset();
    m_board.memory().setCell(calibrating, 0);
    PmtModel::zeroOffset(m_board.memory());
    showCalibrationAllowed();
}

void Machine::stepGain(int by) {
    stepByte(m_board.memory(), rawGain, by);
    showAppliedGain();
}

void Machine::stepThreshold(int by) {
    stepByte(m_board.memory(), threshold, by);
}

// Volts = raw x 1200 / 255 to the nearest volt; 255 is odd, so there is never a half.
void Machine::showAppliedGain() {
    const std::int64_t raw = m_board.memory().cell(rawGain);
    // Example: raw 128 gives (153600 + 127) / 255 = 602 V. Raw 255 gives 1200 V.
    const auto volts = (raw * gainVoltsTop + rawGainTop / 2) / rawGainTop;
    m_board.memory().setCell(appliedGain, static_cast<std::uint32_t>(volts));
}

// Only a running machine with no calibration under way takes one, as F42 tells the PC.
void Machine::calibrate() {
    // A refused request leaves nothing behind, because takeFlag already cleared the flag.
    if (!m_running || isCalibrating()) return;
    m_calibrationEnd = m_clock.now() + calibrationTime;
    m_board.memory().setCell(calibrating, 1);
    showCalibrationAllowed();
}

void Machine::resetMaintAlarm() {
    m_board.memory().setCell(offsetHighAlarm, 0);
    m_board.memory().setCell(offsetLowAlarm, 0);
}

void Machine::showCalibrationAllowed() {
    m_board.memory().setCell(calibrationAllowed, m_running && !isCalibrating() ? 1 : 0);
}

}  // namespace varnox::sim
