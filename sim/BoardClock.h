#pragma once

#include "Board.h"
#include "link/Clock.h"

namespace varnox::sim {

// The real-time clock of the T6310 and K7116: the second, minute, hour, day, month and
// two-digit year cells follow the elapsed time of `clock` while the board runs. A time the PC
// writes is where the clock goes on from; an impossible date stays as written while the
// time of day goes round.
class BoardClock final : public BoardObserver {
public:
    BoardClock(Board& board, const link::Clock& clock);
    ~BoardClock() override;
    BoardClock(const BoardClock&) = delete;
    BoardClock& operator=(const BoardClock&) = delete;

    void catchUp() override;
    void written(std::uint16_t) override {}

private:
    void advanceBy(long long seconds);

    Board& m_board;
    const link::Clock& m_clock;
    link::Duration m_caughtUp;
};

}  // namespace varnox::sim
