#include "playback/play_session.h"

#include "test_support/fake_play_clock.h"
#include "test_support/note_fixtures.h"
#include "test_support/stepped_play_clock.h"
#include "test_support/timed_recorder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

// The window's thread, played by the test: reports wait in a queue until the test runs them.
class WindowQueue {
public:
    PlaySession::Post Post() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            posted_.notify_all();
        };
    }
    // Runs the posted tasks in order until `done` holds.
    void RunUntil(const std::function<bool()>& done) {
        while (!done()) {
            std::unique_lock lock(mutex_);
            posted_.wait(lock, [this] { return !tasks_.empty(); });
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

class PlaySessionTest : public testing::Test {
protected:
    PlaySessionTest()
        : session(recorder, clock, windowSender, queue.Post(),
                  {[this](int step) { events.push_back("step " + std::to_string(step)); },
                   [this] { events.push_back("song end"); },
                   [this] { events.push_back("finished"); }}) {}

    FakePlayClock clock;
    TimedRecorder recorder{clock};
    ChannelSender windowSender{recorder};
    WindowQueue queue;
    std::vector<std::string> events;
    PlaySession session;
};

TEST_F(PlaySessionTest, PlaysToTheSongEndThenHandsThePercussionStateBack) {
    Song song;
    PutNote(song, 2, 10, 0, 1, 131); // Acoustic Snare: track 2 switches to its key on channel 9
    ASSERT_TRUE(session.Start(song, TrackSet{}, 0));
    EXPECT_TRUE(session.Playing());
    EXPECT_TRUE(session.InProgress());
    EXPECT_FALSE(session.Start(song, TrackSet{}, 0)) << "a second Play changes nothing";

    queue.RunUntil([this] { return !session.InProgress(); });
    EXPECT_FALSE(session.Playing());
    EXPECT_EQ(events, (std::vector<std::string>{"step 0", "step 1", "song end", "finished"}));
    EXPECT_TRUE(windowSender.Drum[2].DrumFlag);
    EXPECT_EQ(windowSender.Drum[2].DrumNote, 38);
    EXPECT_TRUE(session.Start(song, TrackSet{}, 0)) << "play can start again";
    queue.RunUntil([this] { return !session.InProgress(); });
}

// Time moves only when this test moves it, so the Stop click falls between two steps.
TEST(PlaySessionStopTest, StopUnlocksAtOnceAndPlayFinishesLater) {
    SteppedPlayClock clock;
    TimedRecorder recorder{clock};
    ChannelSender windowSender{recorder};
    WindowQueue queue;
    std::vector<std::string> events;
    PlaySession session(recorder, clock, windowSender, queue.Post(),
                        {[&](int step) { events.push_back("step " + std::to_string(step)); },
                         [&] { events.push_back("song end"); },
                         [&] { events.push_back("finished"); }});
    Song song;
    PutNote(song, 0, 67, 0, 400, 0);
    ASSERT_TRUE(session.Start(song, TrackSet{}, 0));
    clock.Advance(SteppedPlayClock::Ms(125));
    queue.RunUntil([&] { return !events.empty(); });

    session.Stop();
    EXPECT_FALSE(session.Playing());
    EXPECT_TRUE(session.InProgress()) << "the last step and the final wait are still to come";
    while (session.InProgress()) {
        clock.Advance(SteppedPlayClock::Ms(125));
        queue.RunUntil([&] { return events.back() == "finished" || clock.WaitingForLaterTime(); });
    }
    EXPECT_EQ(events, (std::vector<std::string>{"step 0", "step 1", "finished"}));
}

// The controls unlock at Stop, while play still sends its last step: an instrument the window sets
// up then is what the track keeps, and the other tracks take play's state.
TEST(PlaySessionStopTest, ASetUpAfterStopKeepsItsPercussionState) {
    SteppedPlayClock clock;
    TimedRecorder recorder{clock};
    ChannelSender windowSender{recorder};
    WindowQueue queue;
    bool finished = false;
    PlaySession session(recorder, clock, windowSender, queue.Post(),
                        {[](int) {}, [] {}, [&] { finished = true; }});
    Song song;
    PutNote(song, 0, 67, 0, 400, 127); // Gunshot: a program on channel 0
    PutNote(song, 2, 10, 0, 400, 131); // Acoustic Snare: key 38 on channel 9
    ASSERT_TRUE(session.Start(song, TrackSet{}, 0));
    clock.Advance(SteppedPlayClock::Ms(125));
    session.Stop();
    windowSender.MsgTrack = 0;
    windowSender.SendProgram(128); // Acoustic Bass Drum: key 35 on channel 9
    while (!finished) {
        clock.Advance(SteppedPlayClock::Ms(125));
        queue.RunUntil([&] { return finished || clock.WaitingForLaterTime(); });
    }
    EXPECT_TRUE(windowSender.Drum[0].DrumFlag);
    EXPECT_EQ(windowSender.Drum[0].DrumNote, 35);
    EXPECT_TRUE(windowSender.Drum[2].DrumFlag);
    EXPECT_EQ(windowSender.Drum[2].DrumNote, 38);
}

} // namespace
} // namespace tolvane
