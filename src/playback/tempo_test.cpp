#include "playback/tempo.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(TempoTest, StepMsTable) {
    const struct {
        int tempo;
        int stepMs;
    } cases[] = {
        {20, 1000}, {22, 1000}, {23, 500},  {37, 500},  {100, 142}, {112, 142}, {113, 125},
        {120, 125}, {127, 125}, {143, 100}, {157, 100}, {293, 50},  {300, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepMsForTempo(c.tempo), c.stepMs) << "tempo " << c.tempo;
    }
}

TEST(TempoTest, TempoOutsideTheRangeCountsAsItsNearestEnd) {
    EXPECT_EQ(StepMsForTempo(0), 1000);
    EXPECT_EQ(StepMsForTempo(-5), 1000);
    EXPECT_EQ(StepMsForTempo(1000), 50);
}

TEST(TempoTest, LabelIsTheTempoInDigits) {
    EXPECT_EQ(TempoLabelText(120), "120");
    EXPECT_EQ(TempoLabelText(20), "20");
    EXPECT_EQ(TempoLabelText(300), "300");
}

} // namespace
} // namespace tolvane
