/*
 * Checks SwingDelay against a table of step, swing, step length and expected delay, and checks
 * that IsSwing accepts exactly 50 through 75.
 */
#include "song/swing.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// One row of the table: the three arguments of SwingDelay and the delay it must return.
struct SwingCase {
    int Step;
    int Swing;
    std::int64_t StepLength;
    std::int64_t Delay;
};

TEST(SwingDelay, OddStepsAreLateByTheirShareOfAStep) {
    // The rows with 5 and 12 units test the halves-up rounding. For example, {1, 55, 5}: the step
    // is late by 5, and (2·5·5 + 50) / 100 = 1.
    const SwingCase cases[] = {
        {0, 66, 125'000'000, 0},          // even steps stay on the grid
        {2, 75, 125'000'000, 0},          //
        {1000, 75, 12, 0},                //
        {1, 50, 125'000'000, 0},          // straight
        {1, 66, 125'000'000, 40'000'000}, // 120 BPM: 16 / 50 of 125 ms
        {3, 66, 125'000'000, 40'000'000}, //
        {999, 75, 125'000'000, 62'500'000},
        {1, 51, 125'000'000, 2'500'000},
        {1, 66, 12, 4},                   // 3.84 ticks
        {1, 75, 12, 6},                   //
        {1, 56, 12, 1},                   // 1.44 ticks
        {1, 57, 12, 2},                   // 1.68 ticks
        {1, 60, 5, 1},                    // exactly 1
        {1, 55, 5, 1},                    // 0.5: halves up
        {1, 54, 5, 0},                    // 0.4
        {1, 40, 12, 0},                   // below the range: straight
        {1, 90, 12, 6},                   // above it: 75
        {1, -5, 100, 0},                  //
        {1, 66, 154'639'175, 49'484'536}, // 97 BPM: 49.484536 ms
    };
    for (const SwingCase& c : cases) {
        // The streamed step, swing and length name the failing row, since the loop has no other
        // label.
        EXPECT_EQ(SwingDelay(c.Step, c.Swing, c.StepLength), c.Delay)
            << "step " << c.Step << " swing " << c.Swing << " of " << c.StepLength;
    }
}

// Probes just outside each end (49, 76) and the ends themselves (50, 75).
TEST(SwingDelay, KnowsItsRange) {
    EXPECT_FALSE(IsSwing(49));
    EXPECT_TRUE(IsSwing(50));
    EXPECT_TRUE(IsSwing(75));
    EXPECT_FALSE(IsSwing(76));
}

} // namespace
} // namespace tolvane
