#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "Board.h"
#include "BoardObserver.h"
#include "PmtModel.h"
#include "ShiftCells.h"
#include "link/Clock.h"

namespace varnox::sim {

// The inspection machine behind the board. While it runs, cans pass at the machine speed,
// the shift counts and the per-pocket rejects grow and the PMT values wander; memory is
// brought up to the clock's present whenever the board is about to be looked at, so nothing
// needs a timer. Once started it also acts on the PC's command flags the moment they are
// written: gain and threshold steps, PMT calibration and the MAINT alarm reset.
class Machine final : public BoardObserver {
public:
    static constexpr int defaultSpeed = 600;
    static constexpr int fastestSpeed = 3000;
    static constexpr link::Duration calibrationTime = std::chrono::seconds(5);
    static constexpr std::uint32_t defaultSeed = 1;
    static constexpr std::size_t pockets = shift::pockets;
    // The resolver turns once for every can of the twelve pockets.
    static constexpr int cansPerTurn = 12;
    // Told the resolver's speed in turns a minute whenever the machine starts, stops or
    // changes pace (0 while stopped).
    using Drive = std::function<void(int rpm)>;

    // Time is the clock's: steady in varnox-board, a test's fake clock in-process. The board
    // and the clock must outlive the machine. Until the first start() the board stays as it is.
    Machine(Board& board, const link::Clock& clock, std::uint32_t seed = defaultSeed);
    ~Machine() override;

    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The first start attaches the machine to the board for the rest of its life.
    void start();
    void stop();
    // Cans per minute, held to 1..fastestSpeed; a running machine changes pace at once.
    void setSpeed(int cansPerMinute);
    // The limit switch's resolver follows the machine through this.
    void setDrive(Drive drive);

    bool isRunning() const { return m_running; }
    int speed() const { return m_speed; }
    bool isCalibrating() const { return m_calibrationEnd.has_value(); }

    void catchUp() override;
    void written(std::uint16_t address) override;

private:
    std::int64_t cansIn(link::Duration elapsed);
    void produce(std::int64_t cans);
    void finishCalibrationBy(link::Duration now);
    void stepGain(int by);
    void stepThreshold(int by);
    void showAppliedGain();
    void calibrate();
    void resetMaintAlarm();
    void showCalibrationAllowed();
    void turnResolver() const;

    Board& m_board;
    const link::Clock& m_clock;
    PmtModel m_pmt;
    bool m_running = false;
    int m_speed = defaultSpeed;
    link::Duration m_caughtUp;
    // The part of a can that has passed but not yet counted, in nanoseconds times cans per
    // minute; below one can's worth (a minute of nanoseconds).
    std::int64_t m_partCan = 0;
    std::size_t m_nextPocket = 0;
    std::optional<link::Duration> m_calibrationEnd;
    Drive m_drive;
    // The shift data screen's "Transfer Data" and "Reset Rejects" buttons.
    MomentaryFlag m_endOfShift{"F133"};
    MomentaryFlag m_resetRejects{"B999.0"};
};

}  // namespace varnox::sim
