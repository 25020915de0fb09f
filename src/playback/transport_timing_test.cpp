#include "playback/transport.h"

#include "playback/transport_test_fixture.h"
#include "test_support/note_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;
using transport_testing::DueRecorder;
using transport_testing::FinishWaiter;
using transport_testing::LoggingCallbacks;
using transport_testing::TransportPlayTest;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Ms = std::chrono::milliseconds;

using Ns = std::chrono::nanoseconds;

// `steps` steps at `tempo` beats per minute, 15000 / tempo ms each, to the nanosecond.
Ns ExactSteps(long long steps, int tempo) {
    return Ns(std::llround(static_cast<double>(steps) * 15e9 / tempo));
}

// Plays `song` from step 0 in the virtual time of `clock` and returns when each step was sent,
// counted from Play (the clock's zero).
std::vector<Ns> StepTimes(const Song& song, FakePlayClock& clock,
                          const std::function<void(Transport&)>& setUp) {
    TimedRecorder recorder{clock};
    FinishWaiter waiter;
    std::vector<Ns> times; // the play thread's until Finished
    TransportCallbacks callbacks;
    callbacks.StepSent = [&](int) { times.push_back(clock.Now() - PlayClock::TimePoint{}); };
    callbacks.Finished = [&](const DrumStates&) { waiter.Finish(); };
    Transport transport(recorder, clock, std::move(callbacks));
    setUp(transport);
    EXPECT_TRUE(transport.Play(song, {}, 0, {}));
    waiter.WaitForFinished(1);
    return times;
}

// A song of `steps` steps: a note at its first step and one at its last.
Song SongOfSteps(int steps) {
    Song song;
    PutNote(song, 0, 67, 0, 0, 0);
    PutNote(song, 0, 67, steps - 1, steps - 1, 0);
    return song;
}

// Over 200 steps the tempo heard is the tempo set: each step lies on the grid of 15000 / tempo
// ms from Play, and the span from the first step to the last is 199 such steps.
TEST(TransportTempoTest, TwoHundredStepsSpanTheirExactLength) {
    const struct {
        int tempo;
        double spanMs; // 199 x 15000 / tempo
    } cases[] = {{100, 29850.0}, {97, 30773.1959}, {137, 21788.3212}, {120, 24875.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("tempo " + std::to_string(c.tempo));
        FakePlayClock clock;
        const std::vector<Ns> times =
            StepTimes(SongOfSteps(200), clock, [&](Transport& t) { t.SetTempo(c.tempo); });
        ASSERT_EQ(times.size(), 200u);
        const double spanMs =
            std::chrono::duration<double, std::milli>(times[199] - times[0]).count();
        EXPECT_NEAR(spanMs, c.spanMs, 0.001)
            << "heard at " << 199 * 15000.0 / spanMs << " beats per minute";
        for (std::size_t k = 0; k < times.size(); ++k) {
            ASSERT_LE(
                std::chrono::abs(times[k] - ExactSteps(static_cast<long long>(k) + 1, c.tempo)),
                Ns(1000))
                << "step " << k;
        }
    }
}

// A change of tempo applies to the step being waited for, due one step of the new tempo after
// the step before it; from there the steps keep to the new tempo's grid without drifting.
TEST(TransportTempoTest, ATempoChangeAppliesToTheStepBeingWaitedForAndKeepsToItsGrid) {
    FakePlayClock clock;
    Transport* playing = nullptr;
    clock.At(std::chrono::milliseconds(50), [&] { playing->SetTempo(97); });
    clock.At(std::chrono::milliseconds(200), [&] { playing->SetTempo(137); });
    const std::vector<Ns> times = StepTimes(SongOfSteps(140), clock, [&](Transport& t) {
        playing = &t;
        t.SetTempo(120);
    });
    ASSERT_EQ(times.size(), 140u);
    const Ns first = ExactSteps(1, 97); // the wait for step 0 (due at 125) now ends at 154.64
    EXPECT_LE(std::chrono::abs(times[0] - first), Ns(1000));
    for (std::size_t k = 1; k < times.size(); ++k) {
        ASSERT_LE(std::chrono::abs(times[k] - first - ExactSteps(static_cast<long long>(k), 137)),
                  Ns(1000))
            << "step " << k;
    }
    EXPECT_LE(std::chrono::abs(times[137] - times[0] - std::chrono::seconds(15)), Ns(1000))
        << "137 steps at 137 beats per minute last 15 s";
}

// A stall of more than a whole step starts the grid again from the late step's send, at the
// exact step length.
TEST(TransportTempoTest, AfterAStallTheGridRestartsFromTheSendAtTheExactStepLength) {
    FakePlayClock clock;
    clock.WakeLate({Ms(0), Ms(200)});
    const std::vector<Ns> times =
        StepTimes(SongOfSteps(120), clock, [](Transport& t) { t.SetTempo(97); });
    ASSERT_EQ(times.size(), 120u);
    EXPECT_LE(std::chrono::abs(times[0] - ExactSteps(1, 97)), Ns(1000));
    const Ns restart = ExactSteps(2, 97) + Ms(200);
    for (std::size_t k = 1; k < times.size(); ++k) {
        ASSERT_LE(
            std::chrono::abs(times[k] - restart - ExactSteps(static_cast<long long>(k) - 1, 97)),
            Ns(1000))
            << "step " << k;
    }
}

TEST_F(TransportPlayTest, TempoChangeAppliesToTheStepBeingWaitedFor) {
    PutNote(song, 0, 67, 0, 3, 0);
    clock.At(Ms(50), [this] { transport.SetTempo(20); });    // step 0 now due at 750
    clock.At(Ms(1100), [this] { transport.SetTempo(300); }); // step 1 due at 800: at once
    // Step 1 went out a whole step late: the grid starts again there, step 2 due at 1200.
    clock.At(Ms(1120), [this] { transport.SetTempo(150); });
    EXPECT_THAT(Play(),
                ElementsAre("750: B0 00 00", "750: B0 20 00", "750: C0 00", "750: 90 3C 7F",
                            "750: step 0", "1100: step 1", "1200: step 2", "1300: step 3",
                            "1300: stopped at the end", "1400: 80 3C 00", "1400: finished"));
    EXPECT_EQ(transport.StepLength(), Ms(100));
}

TEST_F(TransportPlayTest, TempoChangeInTheFinalWaitAppliesToIt) {
    PutNote(song, 0, 67, 0, 0, 0);
    clock.At(Ms(130), [this] { transport.SetTempo(300); });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "125: stopped at the end", "175: 80 3C 00",
                                    "175: finished"));
}

// Wake-ups come late by the given amounts, in turn: the steps stay on the 125 ms grid, a wake-up
// later than a whole step starts the grid again from that send without an extra step, and the
// final wait counts from the last step's due time.
TEST_F(TransportPlayTest, LateWakeUpsDoNotDelayTheStepsAfterThem) {
    PutNote(song, 0, 67, 0, 5, 0);
    clock.WakeLate({Ms(3), Ms(7), Ms(0), Ms(200), Ms(1), Ms(0), Ms(0)});
    EXPECT_THAT(Play(), ElementsAre("128: B0 00 00", "128: B0 20 00", "128: C0 00", "128: 90 3C 7F",
                                    "128: step 0", "257: step 1", "375: step 2", "700: step 3",
                                    "826: step 4", "950: step 5", "950: stopped at the end",
                                    "1075: 80 3C 00", "1075: finished"));
}

// Each step's messages carry the step's place on the grid, however late they are sent; after a
// wake-up later than a whole step, the grid counts from that send; the end of play's note-offs
// carry the final wait's due time.
TEST(TransportDueTest, EachStepsMessagesCarryItsDueTime) {
    FakePlayClock clock;
    DueRecorder recorder(clock);
    FinishWaiter waiter;
    TransportCallbacks callbacks;
    callbacks.Finished = [&waiter](const DrumStates&) { waiter.Finish(); };
    Transport transport(recorder, clock, callbacks);
    Song song;
    PutNote(song, 0, 67, 0, 2, 0);
    PutNote(song, 0, 65, 4, 5, 0);
    clock.WakeLate({Ms(3), Ms(7), Ms(0), Ms(200), Ms(1), Ms(0), Ms(0)});
    ASSERT_TRUE(transport.Play(song, {}, 0, {}));
    waiter.WaitForFinished(1);
    EXPECT_THAT(recorder.Lines(),
                ElementsAre("128@125: B0 00 00", "128@125: B0 20 00", "128@125: C0 00",
                            "128@125: 90 3C 7F", "700@500: 80 3C 00", "826@825: 90 3E 7F",
                            "1075@1075: 80 3E 00"));
}

TEST(TransportTest, TempoSetsTheStepLength) {
    FakePlayClock clock;
    TimedRecorder recorder{clock};
    Transport transport(recorder, clock, {});
    EXPECT_EQ(transport.StepLength(), Ms(125));
    transport.SetTempo(100);
    EXPECT_EQ(transport.StepLength(), Ms(150));
    EXPECT_EQ(transport.State(), TransportState::Idle);
}

// Records how each real wait ended.
class WakeRecordingClock : public SteadyPlayClock {
public:
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline) override {
        {
            std::lock_guard guard(mutex_);
            deadlines_.push_back(deadline);
            waiting_ = true;
        }
        changed_.notify_all();
        const std::cv_status status = wake.wait_until(lock, deadline);
        std::lock_guard guard(mutex_);
        waiting_ = false;
        notified_.push_back(status == std::cv_status::no_timeout);
    }

    void WaitUntilWaiting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_; });
    }

    std::vector<bool> Notified() {
        std::lock_guard guard(mutex_);
        return notified_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    std::vector<TimePoint> deadlines_;
    std::vector<bool> notified_;
};

TEST(TransportWakeTest, TempoChangeWakesTheWait) {
    WakeRecordingClock clock;
    TimedRecorder recorder{clock};
    FinishWaiter waiter;
    TransportCallbacks callbacks;
    callbacks.Finished = [&waiter](const DrumStates&) { waiter.Finish(); };
    Transport transport(recorder, clock, std::move(callbacks));
    transport.SetTempo(20);
    Song song;
    ASSERT_TRUE(transport.Play(song, {}, 0, {}));
    clock.WaitUntilWaiting();
    transport.SetTempo(300);
    waiter.WaitForFinished(1);
    const std::vector<bool> notified = clock.Notified();
    ASSERT_FALSE(notified.empty());
    EXPECT_TRUE(notified.front()) << "the first wait should have ended by the tempo change";
}

} // namespace
} // namespace tolvane
