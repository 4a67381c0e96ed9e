/*
 * Checks placeWithin, which places a window's client area inside a screen's free area given the
 * frame margins, a wanted size and a minimum size, against a table of screens; each case gives the
 * expected client rectangle and whether the size had to be cut.
 */
#include <gtest/gtest.h>

#include "widgets/WindowPlacement.h"

namespace varnox::widgets {
namespace {

struct PlacementCase {
    const char* name;
    QRect available;
    QSize wanted;
    QSize minimum;
    QRect geometry;  // the client area
    bool shrunk;
};

// The frame of a usual window manager: 30 pixels of title bar, 4 of border.
const QMargins frame(4, 30, 4, 4);

// Worked examples: on 1920 x 1080 the 1024 x 740 client sits at ((1920-1024)/2, (1080-740)/2) =
// (448, 170); on 800 x 600 it is cut to 800-8 by 600-34 = 792 x 566 and moved by the frame to (4,
// 30); a minimum larger than the area wins and keeps the top-left there.
const PlacementCase cases[] = {
    {"main window on a panel PC's 800 x 600",
     {0, 0, 800, 600},
     {1024, 740},
     {},
     {4, 30, 792, 566},
     true},
    {"main window above a 40-pixel task bar at 1024 x 768",
     {0, 0, 1024, 728},
     {1024, 740},
     {},
     {4, 30, 1016, 694},
     true},
    {"main window centred on a large screen",
     {0, 0, 1920, 1080},
     {1024, 740},
     {},
     {448, 170, 1024, 740},
     false},
    {"task bar on top: the free area starts lower",
     {0, 40, 1920, 1040},
     {1024, 740},
     {},
     {448, 190, 1024, 740},
     false},
    {"second screen to the right",
     {1920, 0, 1280, 1024},
     {760, 560},
     {},
     {2180, 232, 760, 560},
     false},
    {"too wide only: the height stays", {0, 0, 800, 600}, {900, 300}, {}, {4, 150, 792, 300}, true},
    {"small dialog: centred by its client area, the guessed title bar aside",
     {0, 0, 800, 600},
     {400, 300},
     {},
     {200, 150, 400, 300},
     false},
    {"exactly fits with its frame", {0, 0, 800, 600}, {792, 566}, {}, {4, 30, 792, 566}, false},
    {"minimum larger than the screen: title bar stays on it",
     {0, 0, 800, 600},
     {1024, 740},
     {900, 650},
     {4, 30, 900, 650},
     true},
};

TEST(WindowPlacement, OpensWithinTheFreeAreaCentredAndShrunkOnlyWhereNeeded) {
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placed = placeWithin(c.available, frame, c.wanted, c.minimum);
        EXPECT_EQ(placed.geometry, c.geometry);
        EXPECT_EQ(placed.shrunk, c.shrunk);
        // Whatever fits lies inside the free area, frame included.
        if (c.minimum.isEmpty()) {
            EXPECT_TRUE(c.available.contains(placed.geometry.marginsAdded(frame)));
        }
    }
}

}  // namespace
}  // namespace varnox::widgets
