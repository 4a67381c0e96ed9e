/*
 * Advances the board's clock cells as a companion of the board. catchUp() turns the time since the
 * last catch-up into whole seconds and moves m_caughtUp on by those seconds only, so fractions
 * carry to the next call. advanceBy() adds the seconds to the time of day and carries whole days
 * into the date. The constructor registers the companion with the board and the destructor removes
 * it, so the clock must not outlive the board.
 */
#include "BoardClock.h"

#include <chrono>

#include "CellAddress.h"

namespace varnox::sim {
namespace {

using namespace std::chrono;

const link::BoardAddress secondCell = cellAt("B43008");
const link::BoardAddress minuteCell = cellAt("B43010");
const link::BoardAddress hourCell = cellAt("B43012");
const link::BoardAddress dayCell = cellAt("B43015");
const link::BoardAddress monthCell = cellAt("B43016");
const link::BoardAddress yearCell = cellAt("B43017");
constexpr long long secondsPerDay = 24 * 60 * 60;
constexpr int century = 2000;

}  // namespace

BoardClock::BoardClock(Board& board, const link::Clock& clock)
    : m_board(board), m_clock(clock), m_caughtUp(clock.now()) {
    m_board.addCompanion(this);
}

BoardClock::~BoardClock() {
    m_board.removeCompanion(this);
}

void BoardClock::catchUp() {
    const auto whole = duration_cast<seconds>(m_clock.now() - m_caughtUp);
    // No whole second has passed, or the clock went backwards, so the cells are left untouched.
    if (whole.count() <= 0) return;
    m_caughtUp += whole;
    advanceBy(whole.count());
}

void BoardClock::advanceBy(long long elapsed) {
    BoardMemory& memory = m_board.memory();
    // Each cell is reduced modulo its range. A written minute of 75 counts as 15, so any value
    // still gives a time of day.
    const long long timeOfDay = memory.cell(hourCell) % 24 * 3600 +
                                memory.cell(minuteCell) % 60 * 60 + memory.cell(secondCell) % 60;
    const long long total = timeOfDay + elapsed;
    // For example, 23:59:50 plus 15 s gives a total of 86405 and a new time of 5 (00:00:05), and
    // total / 86400 carries one day into the date.
    const long long now = total % secondsPerDay;
    memory.setCell(hourCell, static_cast<std::uint32_t>(now / 3600));
    memory.setCell(minuteCell, static_cast<std::uint32_t>(now / 60 % 60));
    memory.setCell(secondCell, static_cast<std::uint32_t>(now % 60));
    const year_month_day date{year(century + int(memory.cell(yearCell) % 100)),
                              month(unsigned(memory.cell(monthCell))),
                              day(unsigned(memory.cell(dayCell)))};
    // An impossible date, such as month 13, stays as written while the time goes on.
    if (!date.ok()) return;
    const year_month_day later{sys_days(date) + days(total / secondsPerDay)};
    memory.setCell(dayCell, unsigned(later.day()));
    memory.setCell(monthCell, unsigned(later.month()));
    // The year is stored back as two digits, counted from 2000 when read.
    memory.setCell(yearCell, static_cast<std::uint32_t>(int(later.year()) % 100));
}

}  // namespace varnox::sim
