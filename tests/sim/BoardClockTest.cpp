// The board's real-time clock follows the elapsed time of its clock.
#include <gtest/gtest.h>

#include "sim/BoardClock.h"
#include "sim/BoardControl.h"
#include "sim/IdentityCells.h"

namespace varnox::sim {
namespace {

using namespace std::chrono_literals;

// Members are built in declaration order, so board exists before control and boardClock take it.
class BoardClockTest : public ::testing::Test {
protected:
    link::ManualClock clock;
    Board board;
    BoardControl control{board};
    BoardClock boardClock{board, clock};

    // catchUp first applies the time elapsed on the manual clock to the board's cells. The cells
    // read are hour, minute, second, month, day and year, as the cases bear out.
    std::string clockCells() {
        board.catchUp();
        return control.execute("get B43012 B43010 B43008 B43016 B43015 B43017");
    }
    void setClock(const std::string& cells) {
        // rfind("ok", 0) == 0 tests that the answer starts with ok; a failed ASSERT ends only this
        // helper.
        ASSERT_EQ(control.execute("set " + cells).rfind("ok", 0), 0u) << cells;
    }
};

TEST_F(BoardClockTest, TicksWithElapsedSecondsAndKeepsTheFraction) {
    presetIdentity(board.memory());
    // After 1.5 s the second reads 1 and the half second is kept, so 0.5 s more makes 2.
    clock.advanceBy(1500ms);
    EXPECT_EQ(clockCells(), "12 0 1 1 1 7\n");
    clock.advanceBy(500ms);
    EXPECT_EQ(clockCells(), "12 0 2 1 1 7\n");
    clock.advanceBy(1h + 59min);
    EXPECT_EQ(clockCells(), "13 59 2 1 1 7\n");
}

TEST_F(BoardClockTest, RollsOverDaysMonthsYearsAndGoesOnFromAWrittenTime) {
    const struct {
        const char* cells;
        link::Duration elapsed;
        const char* after;
    } cases[] = {
        {"B43012=23 B43010=59 B43008=59 B43016=2 B43015=28 B43017=7", 1s, "0 0 0 3 1 7\n"},
        {"B43012=23 B43010=59 B43008=59 B43016=2 B43015=28 B43017=8", 1s, "0 0 0 2 29 8\n"},
        {"B43012=23 B43010=59 B43008=30 B43016=12 B43015=31 B43017=99", 31s, "0 0 1 1 1 0\n"},
        {"B43012=10 B43010=0 B43008=0 B43016=2 B43015=31 B43017=7", 14h, "0 0 0 2 31 7\n"},
    };
    // Year 7 gives February 28 days and year 8 gives it 29, year 99 rolls over to 0, and 10 h + 14
    // h wraps the hour to 0 while the written month 2, day 31 stays.
    for (const auto& c : cases) {
        // Catches up before writing, so the time left from the previous case is applied to the old
        // cells, not to the new ones.
        board.catchUp();
        setClock(c.cells);
        clock.advanceBy(c.elapsed);
        EXPECT_EQ(clockCells(), c.after) << c.cells;
    }
}

}  // namespace
}  // namespace varnox::sim
