#include "playback/tempo.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tolvane {
namespace {

using Ns = std::chrono::nanoseconds;
using Ms = std::chrono::milliseconds;

// A step lasts 15000 / tempo ms, to the nanosecond, whether or not that is a whole number of
// milliseconds (a whole-millisecond step was 142 ms at 100, 166 ms at 97, 111 ms at 137).
TEST(TempoTest, AStepLastsExactly15000DividedByTheTempoMilliseconds) {
    const struct {
        int tempo;
        Ns length;
    } cases[] = {
        {20, Ms(750)},  {97, Ns(154639175)},  {100, Ms(150)},
        {120, Ms(125)}, {137, Ns(109489051)}, {300, Ms(50)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepLength(c.tempo), c.length) << "tempo " << c.tempo;
    }
}

// Many steps are rounded once, not step by step: 97 steps at 97 beats per minute are 15 s.
TEST(TempoTest, ALengthOfManyStepsIsRoundedOnce) {
    EXPECT_EQ(LengthOfSteps(97, 97), std::chrono::seconds(15));
    EXPECT_EQ(LengthOfSteps(3, 97), Ns(463917526)); // 463917525.77
    EXPECT_EQ(LengthOfSteps(199, 97), Ns(30773195876));
    EXPECT_EQ(LengthOfSteps(199, 137), Ns(21788321168));
    EXPECT_EQ(LengthOfSteps(0, 97), Ns(0));
}

TEST(TempoTest, TempoOutsideTheRangeCountsAsItsNearestEnd) {
    EXPECT_EQ(StepLength(0), Ms(750));
    EXPECT_EQ(StepLength(-5), Ms(750));
    EXPECT_EQ(StepLength(1000), Ms(50));
}

TEST(TempoTest, LabelIsTheTempoInDigits) {
    EXPECT_EQ(TempoLabelText(120), "120");
    EXPECT_EQ(TempoLabelText(20), "20");
    EXPECT_EQ(TempoLabelText(300), "300");
}

} // namespace
} // namespace tolvane
