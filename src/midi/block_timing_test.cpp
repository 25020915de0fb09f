#include "midi/block_timing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using TimePoint = StreamAnchor::TimePoint;

constexpr double Rate = 44100.0;
constexpr int Frames = 64;
constexpr double Block = Frames / Rate; // seconds
constexpr auto Latency = std::chrono::milliseconds(8);

// When block n starts in a stream that began at time 0.
double Nominal(std::int64_t n) {
    return static_cast<double>(n) * Block;
}

TimePoint At(double seconds) {
    return TimePoint{} + std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::duration<double>(seconds));
}

// The block a message due at `due` belongs in when block 0 is rendered at time 0 and every block
// on its time.
std::int64_t Exact(double due) {
    return std::llround((due + 0.008) / Block);
}

// Renders blocks 0 .. count-1; block n at what when(n) says.
template <typename When> StreamAnchor Rendered(std::int64_t count, When when) {
    StreamAnchor anchor(Rate, Frames, Latency);
    for (std::int64_t n = 0; n < count; ++n) {
        anchor.BlockStarts(n, At(when(n)));
    }
    return anchor;
}

// Due times all over a block, in a stream that is well under way.
std::vector<double> DueTimes() {
    std::vector<double> times;
    for (int i = 0; i < 40; ++i) {
        times.push_back(1.0 + i * Block * 0.37);
    }
    return times;
}

TEST(StreamAnchorTest, BlocksOnTimeMapEachDueTimeToTheNearestBlockAfterTheLatency) {
    const StreamAnchor anchor = Rendered(1000, [](std::int64_t n) { return Nominal(n); });
    for (double due : DueTimes()) {
        EXPECT_EQ(anchor.BlockFor(At(due)), Exact(due)) << due;
    }
    // Halfway between two block starts rounds up; just short of it, down.
    EXPECT_EQ(anchor.BlockFor(At(100.5 * Block - 0.008 + 1e-7)), 101);
    EXPECT_EQ(anchor.BlockFor(At(100.5 * Block - 0.008 - 1e-7)), 100);
}

// Renders that come late, by whatever amount, or a period ahead in bursts, leave the mapping as it
// is; one render earlier than all before moves it at once.
TEST(StreamAnchorTest, LateRendersAndBurstsDoNotMoveTheAnchor) {
    struct Case {
        const char* name;
        double (*when)(std::int64_t);
        double shift; // seconds the whole stream comes later
    };
    const Case cases[] = {
        {"late by up to 3 ms",
         [](std::int64_t n) { return Nominal(n) + 0.001 * static_cast<double>((n * 7) % 4); }, 0.0},
        {"16 blocks at once", [](std::int64_t n) { return Nominal((n / 16) * 16 + 15) + 0.3; },
         0.3},
        {"first render 5 ms late, then on time",
         [](std::int64_t n) { return Nominal(n) + (n == 0 ? 0.005 : 0.0); }, 0.0},
    };
    for (const Case& c : cases) {
        const StreamAnchor anchor = Rendered(1000, c.when);
        for (double due : DueTimes()) {
            EXPECT_EQ(anchor.BlockFor(At(due + c.shift)), Exact(due)) << c.name << " " << due;
        }
    }
}

// A stream that falls behind for good (the device ran dry and went on later) is followed once a
// whole window has rendered behind; until then messages keep their blocks.
TEST(StreamAnchorTest, AStreamThatFallsBehindIsFollowedAfterAWindow) {
    const double stall = 0.050;
    const auto when = [&](std::int64_t n) { return Nominal(n) + (n >= 500 ? stall : 0.0); };
    const std::int64_t window = std::llround(StreamAnchor::WindowSeconds / Block);
    StreamAnchor anchor(Rate, Frames, Latency);
    std::int64_t n = 0;
    for (; n < 600; ++n) {
        anchor.BlockStarts(n, At(when(n)));
    }
    EXPECT_EQ(anchor.BlockFor(At(1.0)), Exact(1.0));
    for (; n < 600 + 2 * window; ++n) {
        anchor.BlockStarts(n, At(when(n)));
    }
    EXPECT_EQ(anchor.BlockFor(At(10.0)), Exact(10.0 - stall));
}

// An audio clock 100 ppm slow or fast against the system's: after a minute the mapping is still
// within a block of where the stream really is.
TEST(StreamAnchorTest, ASlowOrFastAudioClockIsFollowed) {
    for (double ppm : {-100.0, 100.0}) {
        const double scale = 1.0 + ppm * 1e-6;
        const std::int64_t minute = std::llround(60.0 / Block);
        const StreamAnchor anchor =
            Rendered(minute, [&](std::int64_t n) { return Nominal(n) * scale; });
        const double due = 59.0;
        const double truth = (due + 0.008) / (Block * scale);
        EXPECT_LE(std::abs(static_cast<double>(anchor.BlockFor(At(due))) - truth), 1.0) << ppm;
    }
}

TEST(StreamAnchorTest, FarOffTimesGiveFarOffBlocksWithoutOverflow) {
    const StreamAnchor anchor = Rendered(10, [](std::int64_t n) { return 1000.0 + Nominal(n); });
    EXPECT_LT(anchor.BlockFor(TimePoint{}), 0);
    EXPECT_GT(anchor.BlockFor(TimePoint::max()), 1'000'000);
}

TEST(StreamAnchorTest, ResetStartsTheStreamAfresh) {
    StreamAnchor anchor = Rendered(100, [](std::int64_t n) { return Nominal(n); });
    anchor.Reset();
    anchor.BlockStarts(100, At(50.0)); // the output reopened much later
    EXPECT_EQ(anchor.BlockFor(At(50.0)), 100 + std::llround(0.008 / Block));
}

// Takes what is due by block time `now` (due times in milliseconds).
std::vector<ShortMessage> Take(DueQueue& queue, double nowMs) {
    std::vector<ShortMessage> taken;
    queue.Take([&](TimePoint due) { return due <= At(nowMs / 1000.0); },
               [&](ShortMessage message) { taken.push_back(message); });
    return taken;
}

TEST(DueQueueTest, MessagesComeOutInOrderWhenDue) {
    DueQueue queue;
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.Push(1, At(0.010)));
    EXPECT_TRUE(queue.Push(2, At(0.010)));
    EXPECT_TRUE(queue.Push(3, At(0.020)));
    EXPECT_FALSE(queue.Empty());
    EXPECT_THAT(Take(queue, 5), ElementsAre());
    EXPECT_THAT(Take(queue, 10), ElementsAre(1, 2));
    EXPECT_THAT(Take(queue, 19), ElementsAre());
    EXPECT_THAT(Take(queue, 25), ElementsAre(3));
    EXPECT_TRUE(queue.Empty());
}

TEST(DueQueueTest, AMessageForNowTakesEverythingBeforeItAlong) {
    DueQueue queue;
    queue.Push(1, At(0.010));
    queue.Push(2, At(0.020));
    queue.PushNow(3);
    queue.Push(4, At(0.030));
    EXPECT_THAT(Take(queue, 0), ElementsAre(1, 2, 3));
    EXPECT_THAT(Take(queue, 30), ElementsAre(4));
}

TEST(DueQueueTest, AFullQueueTurnsMessagesAwayAndClearDropsAll) {
    DueQueue queue;
    for (std::size_t i = 0; i < DueQueue::Capacity; ++i) {
        ASSERT_TRUE(queue.Push(static_cast<ShortMessage>(i), At(1.0)));
    }
    EXPECT_FALSE(queue.Push(99999, At(1.0)));
    EXPECT_FALSE(queue.PushNow(99999));
    EXPECT_EQ(Take(queue, 1000).size(), DueQueue::Capacity);
    EXPECT_TRUE(queue.Push(7, At(2.0))); // the ring goes round
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_THAT(Take(queue, 5000), ElementsAre());
}

} // namespace
} // namespace tolvane
