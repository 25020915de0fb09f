#include "playback/play_song_to_end.h"

#include "test_support/fake_play_clock.h"
#include "test_support/note_fixtures.h"
#include "test_support/recording_port.h"
#include "test_support/timed_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

using ::testing::ElementsAre;

TEST(PlaySongToEndTest, PlaysFromTheStartAtTheSongTempo) {
    Song song;
    song.Tempo = 150; // 100 ms a step
    PutNote(song, 0, 67, 1, 2, 0);
    PutNote(song, 7, 60, 2, 2, 128);
    FakePlayClock clock;
    TimedRecorder recorder{clock};
    std::atomic<bool> stopRequested{false};
    EXPECT_EQ(PlaySongToEnd(song, recorder, stopRequested, clock), 0);
    EXPECT_THAT(recorder.Lines(),
                ElementsAre("200: B0 00 00", "200: B0 20 00", "200: C0 00", "200: 90 3C 7F",
                            "300: 99 23 7F", "400: 80 3C 00", "400: 89 23 00"));
}

// Steps 2 to 5 twice, with notes that cross both ends of the range: the wrap comes one step after
// step 5, ends what sounds and sets up the instruments again; the end is that of a play.
TEST(PlaySongToEndTest, ALoopPlaysItsRangeAsOftenAsAskedAndEndsAsAPlay) {
    Song song;
    song.Tempo = 150; // 100 ms a step
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 1, 60, 4, 7, 5);
    PutNote(song, 7, 50, 5, 5, 140);
    FakePlayClock clock;
    TimedRecorder recorder{clock};
    std::atomic<bool> stopRequested{false};
    EXPECT_EQ(PlaySongToEnd(song, recorder, stopRequested, clock, LoopRange{2, 5, 2}), 0);
    EXPECT_THAT(recorder.Lines(),
                ElementsAre("300: 80 3C 00", "300: B1 00 00", "300: B1 20 00", "300: C1 05",
                            "300: 91 43 7F", "400: 99 2F 7F", // steps 2 to 5
                            "500: 81 43 00", "500: 89 2F 00", // the wrap, with step 2
                            "700: 80 3C 00", "700: B1 00 00", "700: B1 20 00", "700: C1 05",
                            "700: 91 43 7F", "800: 99 2F 7F",   // steps 3 to 5
                            "900: 81 43 00", "900: 89 2F 00")); // the end
}

// The real path of --play: the real clock and a thread that really sleeps. At 97 beats per minute a
// step lasts 154.64 ms; a whole-millisecond step of 166 ms (90.4 beats per minute) would make 19
// steps 216 ms longer. The bounds leave room for a busy machine's late wake-ups.
TEST(PlaySongToEndTest, TwentyStepsAt97BeatsPerMinuteLastTheirExactLengthOnTheRealClock) {
    constexpr int Steps = 20;
    constexpr double StepMs = 15000.0 / 97;
    Song song;
    song.Tempo = 97;
    for (int s = 0; s < Steps; ++s) {
        PutNote(song, 0, 60 + s % 2, s, s, 0);
    }
    RecordingPort port;
    std::atomic<bool> stopRequested{false};
    EXPECT_EQ(PlaySongToEnd(song, port, stopRequested), 0);

    std::vector<double> noteOnMs;
    for (const RecordingPort::Event& event : port.Events()) {
        if (event.Kind == RecordingPort::EventKind::Message &&
            (StatusOf(event.Message) & 0xF0) == 0x90) {
            noteOnMs.push_back(
                std::chrono::duration<double, std::milli>(event.Time.time_since_epoch()).count());
        }
    }
    ASSERT_EQ(noteOnMs.size(), static_cast<std::size_t>(Steps));
    const double span = noteOnMs.back() - noteOnMs.front();
    EXPECT_NEAR(span, (Steps - 1) * StepMs, 50.0)
        << "heard at " << (Steps - 1) * 15000.0 / span << " beats per minute";
    std::vector<double> intervals;
    for (std::size_t i = 1; i < noteOnMs.size(); ++i) {
        intervals.push_back(noteOnMs[i] - noteOnMs[i - 1]);
    }
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    EXPECT_NEAR(intervals[intervals.size() / 2], StepMs, 3.0) << "the median step";
}

// A stop request (Ctrl+C) during play: the long note is ended and the later note never starts.
TEST(PlaySongToEndTest, StopRequestEndsEveryNote) {
    class StopOnFirstNote : public TimedRecorder {
    public:
        StopOnFirstNote(PlayClock& clock, std::atomic<bool>& stop)
            : TimedRecorder(clock), stop_(stop) {}
        void SendShortMessage(ShortMessage message) override {
            TimedRecorder::SendShortMessage(message);
            if ((StatusOf(message) & 0xF0) == 0x90) {
                stop_.store(true);
            }
        }

    private:
        std::atomic<bool>& stop_;
    };

    Song song;
    song.Tempo = 300;
    PutNote(song, 2, 67, 0, 500, 0);
    PutNote(song, 3, 60, 600, 600, 0);
    SteadyPlayClock clock;
    std::atomic<bool> stopRequested{false};
    StopOnFirstNote recorder(clock, stopRequested);
    EXPECT_EQ(PlaySongToEnd(song, recorder, stopRequested), 0);
    EXPECT_EQ(recorder.Messages(),
              (std::vector<ShortMessage>{0x0000B2, 0x0020B2, 0x0000C2, 0x7F3C92, 0x003C82}));
}

} // namespace
} // namespace tolvane
