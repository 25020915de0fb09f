#include "playback/transport.h"

#include "playback/transport_test_fixture.h"
#include "test_support/note_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;
using transport_testing::FinishWaiter;
using transport_testing::LoggingCallbacks;
using transport_testing::TransportPlayTest;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Ms = std::chrono::milliseconds;

TEST_F(TransportPlayTest, TempoChangeAppliesToTheStepBeingWaitedFor) {
    PutNote(song, 0, 67, 0, 3, 0);
    clock.At(Ms(50), [this] { transport.SetTempo(20); });    // step 0 now due at 1000
    clock.At(Ms(1100), [this] { transport.SetTempo(300); }); // step 1 due at 1050: at once
    // Step 1 went out a whole step late: the grid starts again there, step 2 due at 1200.
    clock.At(Ms(1120), [this] { transport.SetTempo(150); });
    EXPECT_THAT(Play(),
                ElementsAre("1000: B0 00 00", "1000: B0 20 00", "1000: C0 00", "1000: 90 3C 7F",
                            "1000: step 0", "1100: step 1", "1200: step 2", "1300: step 3",
                            "1300: stopped at the end", "1400: 80 3C 00", "1400: finished"));
    EXPECT_EQ(transport.StepMs(), 100);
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

// Writes each message as "sent@due: bytes", in milliseconds of the clock; "sent: bytes" when it
// came untimed.
class DueRecorder : public ShortMessageSink {
public:
    explicit DueRecorder(PlayClock& clock) : clock_(clock) {}
    void SendShortMessage(ShortMessage message) override { Add(Ms(clock_.Now()), "", message); }
    void SendTimedMessage(ShortMessage message, PlayClock::TimePoint due) override {
        Add(Ms(clock_.Now()), "@" + std::to_string(Ms(due)), message);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    static long long Ms(PlayClock::TimePoint t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t - PlayClock::TimePoint{})
            .count();
    }
    void Add(long long sent, const std::string& due, ShortMessage message) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::to_string(sent) + due + ": " + ShortMessageHex(message));
    }
    PlayClock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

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

TEST(TransportTest, TempoSetsStepMs) {
    FakePlayClock clock;
    TimedRecorder recorder{clock};
    Transport transport(recorder, clock, {});
    EXPECT_EQ(transport.StepMs(), 125);
    transport.SetTempo(100);
    EXPECT_EQ(transport.StepMs(), 142);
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
