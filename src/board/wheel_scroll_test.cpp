/*
 * Checks how WheelScroll turns wheel deltas into row and step moves, with Shift swapping the axes
 * and Ctrl giving no move. It also checks how NotchCount holds parts of a notch between turns
 * until 120 units make a whole notch.
 */
#include "board/wheel_scroll.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

// Each notch is 120 units. A positive vertical delta moves rows up (negative). With Shift the
// vertical delta becomes the horizontal one, so 120 moves a beat back.
TEST(WheelScrollTest, RowsStepsAndNothingWithCtrl) {
    const struct {
        const char* what;
        int deltaX, deltaY;
        bool shift, ctrl;
        WheelMove move;
    } cases[] = {
        {"a notch away from the user: three rows up", 0, 120, false, false, {-3, 0}},
        {"a notch towards the user: three rows down", 0, -120, false, false, {3, 0}},
        {"two notches at once", 0, -240, false, false, {6, 0}},
        {"Shift: a beat back", 0, 120, true, false, {0, -4}},
        {"Shift: a beat on", 0, -120, true, false, {0, 4}},
        {"Shift turned horizontal by the system", -120, 0, true, false, {0, 4}},
        {"a horizontal wheel to the right", -120, 0, false, false, {0, 4}},
        {"a horizontal wheel to the left", 120, 0, false, false, {0, -4}},
        {"both at once", -120, 120, false, false, {-3, 4}},
        {"Ctrl", 0, 120, false, true, {0, 0}},
        {"Ctrl and Shift", 0, 120, true, true, {0, 0}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh wheel, so no leftover part of a notch carries over from an
        // earlier case.
        WheelScroll wheel;
        EXPECT_EQ(wheel.Turn(c.deltaX, c.deltaY, c.shift, c.ctrl), c.move) << c.what;
    }
}

TEST(WheelScrollTest, PartsOfANotchAddUp) {
    WheelScroll wheel;
    std::vector<WheelMove> moves;
    for (int i = 0; i < 6; ++i) {
        moves.push_back(wheel.Turn(0, -40, false, false));
    }
    // Three turns of -40 make -120, one notch towards the user, which gives 3 rows down. The
    // leftover is 0, so the count starts over.
    EXPECT_EQ(moves, (std::vector<WheelMove>{{}, {}, {3, 0}, {}, {}, {3, 0}}));
    // +80 makes no whole notch and is held; the next +40 completes 120, which gives one notch and
    // 3 rows up.
    EXPECT_EQ(wheel.Turn(0, 80, false, false), WheelMove{});
    EXPECT_EQ(wheel.Turn(0, 40, false, false), (WheelMove{-3, 0}));
}

} // namespace
} // namespace tolvane
