/*
 * Checks NearestStep's rounding around a report, its clamping at both ends of the grid, and that
 * no step is given before a report or after Clear.
 */
#include "playback/play_position.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using std::chrono::milliseconds;

TEST(PlayPositionTest, AMomentGoesToTheNearestStepAfterTheLastReport) {
    const PlayPosition::TimePoint zero{};
    PlayPosition position;
    EXPECT_EQ(position.NearestStep(zero), std::nullopt);
    position.StepSent(16, zero + milliseconds(1000), milliseconds(125));
    struct Case {
        int ms; // after the report
        int step;
    };
    // With 125 ms steps, 62 ms is 0.496 steps and rounds to 16, 63 ms is 0.504 and rounds to 17,
    // and -60 ms rounds back to 16.
    const Case cases[] = {{0, 16},   {62, 16},  {63, 17},   {125, 17},
                          {187, 17}, {188, 18}, {1000, 24}, {-60, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(position.NearestStep(zero + milliseconds(1000 + c.ms)), c.step) << c.ms;
    }
    position.StepSent(999, zero, milliseconds(100));
    EXPECT_EQ(position.NearestStep(zero + milliseconds(500)), 1000);
    position.StepSent(0, zero + milliseconds(500), milliseconds(100));
    EXPECT_EQ(position.NearestStep(zero), 0);
    position.Clear();
    EXPECT_EQ(position.NearestStep(zero), std::nullopt);
}

} // namespace
} // namespace tolvane
