#pragma once

// The common parts of the transport's tests: plays in the virtual time of a FakePlayClock, with
// every callback written into the recorder's log beside the messages.

#include "playback/transport.h"

#include "test_support/fake_play_clock.h"
#include "test_support/timed_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane::transport_testing {

// Waits for the Finished callbacks of a transport.
class FinishWaiter {
public:
    void Finish() {
        std::lock_guard lock(mutex_);
        ++finished_;
        changed_.notify_all();
    }
    void WaitForFinished(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int finished_ = 0;
};

// Writes every callback into the recorder's log beside the messages, so one list shows the order
// of everything the play thread did.
inline TransportCallbacks LoggingCallbacks(TimedRecorder& recorder, FinishWaiter& waiter,
                                           DrumStates* finalDrum = nullptr) {
    TransportCallbacks callbacks;
    callbacks.StepSent = [&recorder](int step) { recorder.Note("step " + std::to_string(step)); };
    callbacks.Stopped = [&recorder](StopCause cause) {
        recorder.Note(cause == StopCause::SongEnd ? "stopped at the end" : "stopped by the user");
    };
    callbacks.Finished = [&recorder, &waiter, finalDrum](const DrumStates& drum) {
        recorder.Note("finished");
        if (finalDrum) {
            *finalDrum = drum;
        }
        waiter.Finish();
    };
    return callbacks;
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

// Whole plays in the virtual time of a FakePlayClock, at 125 ms a step unless a test sets the
// tempo.
class TransportPlayTest : public ::testing::Test {
protected:
    Song song;
    TrackSet hidden;
    DrumStates drum{};
    DrumStates finalDrum{};
    FakePlayClock clock;
    TimedRecorder recorder{clock};
    FinishWaiter waiter;
    Transport transport{recorder, clock, LoggingCallbacks(recorder, waiter, &finalDrum)};
    int plays = 0;

    std::vector<std::string> Play(int startStep = 0) {
        EXPECT_TRUE(transport.Play(song, hidden, startStep, drum));
        waiter.WaitForFinished(++plays);
        EXPECT_EQ(transport.State(), TransportState::Idle);
        return recorder.Lines();
    }
};

} // namespace tolvane::transport_testing
