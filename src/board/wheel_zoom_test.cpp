/*
 * Checks WheelZoom's mapping of wheel deltas to ZoomTurn places. Each table case uses a fresh
 * WheelZoom, and one WheelZoom is kept across turns to show half notches adding up per axis.
 */
#include "board/wheel_zoom.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Here 120 is one notch. With Shift, a horizontal -120 still zooms the rows, because Turn uses
// deltaX when deltaY is 0.
TEST(WheelZoomTest, CtrlZoomsTheStepsAndWithShiftTheRows) {
    const struct {
        const char* what;
        int deltaX, deltaY;
        bool shift;
        ZoomTurn turn;
    } cases[] = {
        {"a notch away from the user: wider steps", 0, 120, false, {1, 0}},
        {"a notch towards the user: narrower steps", 0, -120, false, {-1, 0}},
        {"two notches at once", 0, 240, false, {2, 0}},
        {"a horizontal wheel alone does not zoom", 120, 0, false, {0, 0}},
        {"Shift: taller rows", 0, 120, true, {0, 1}},
        {"Shift: shorter rows", 0, -120, true, {0, -1}},
        {"Shift turned horizontal by the system", -120, 0, true, {0, -1}},
    };
    for (const auto& c : cases) {
        WheelZoom wheel;
        EXPECT_EQ(wheel.Turn(c.deltaX, c.deltaY, c.shift), c.turn) << c.what;
    }
}

TEST(WheelZoomTest, PartsOfANotchAddUpForEachAxis) {
    WheelZoom wheel;
    EXPECT_EQ(wheel.Turn(0, 60, false), ZoomTurn{});
    // This Shift half goes to the rows, so each axis waits for its own second 60.
    EXPECT_EQ(wheel.Turn(0, 60, true), ZoomTurn{});
    EXPECT_EQ(wheel.Turn(0, 60, false), (ZoomTurn{1, 0}));
    EXPECT_EQ(wheel.Turn(0, 60, true), (ZoomTurn{0, 1}));
}

} // namespace
} // namespace tolvane
