// Swing and the metronome's clicks in live play: their due times on the grid of a FakePlayClock,
// with every message's time of sending beside it.
#include "playback/transport.h"

#include "playback/transport_test_fixture.h"
#include "test_support/note_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;
using transport_testing::DueRecorder;
using transport_testing::FinishWaiter;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Ms = std::chrono::milliseconds;

// Plays in the virtual time of a FakePlayClock at 125 ms a step, recording each message as
// "sent@due: bytes" and each step sent as "sent: step N".
class SwingAndClicksTest : public ::testing::Test {
protected:
    Song song;
    FakePlayClock clock;
    DueRecorder recorder{clock};
    FinishWaiter waiter;
    std::vector<std::string> steps;
    Transport transport{recorder, clock, Callbacks()};

    TransportCallbacks Callbacks() {
        TransportCallbacks callbacks;
        callbacks.StepSent = [this](int step) {
            steps.push_back(std::to_string(clock.NowMs()) + ": step " + std::to_string(step));
        };
        callbacks.Finished = [this](const DrumStates&) { waiter.Finish(); };
        return callbacks;
    }

    std::vector<std::string> Play(int startStep = 0) {
        EXPECT_TRUE(transport.Play(song, {}, startStep, {}));
        waiter.WaitForFinished(1);
        return recorder.Lines();
    }
};

bool IsClick(const std::string& line) {
    return line.ends_with("99 4C 64") || line.ends_with("99 4D 64") || line.ends_with("89 4C 00") ||
           line.ends_with("89 4D 00");
}

std::vector<std::string> Without(std::vector<std::string> lines, bool clicks) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [clicks](const std::string& l) { return IsClick(l) == clicks; }),
                lines.end());
    return lines;
}

// At 66 % and 120 beats per minute the odd steps come 40 ms after their place, waited for and
// carrying that time; the even steps and the final note-offs stay on the grid.
TEST_F(SwingAndClicksTest, OddStepsSoundLateAndTheEvenOnesStayOnTheGrid) {
    for (int s = 0; s < 4; ++s) {
        PutNote(song, 0, 67, s, s, 0);
    }
    song.Swing = 66;
    EXPECT_THAT(Play(), ElementsAre("125@125: B0 00 00", "125@125: B0 20 00", "125@125: C0 00",
                                    "125@125: 90 3C 7F", "290@290: 80 3C 00", "290@290: 90 3C 7F",
                                    "375@375: 80 3C 00", "375@375: 90 3C 7F", "540@540: 80 3C 00",
                                    "540@540: 90 3C 7F", "625@625: 80 3C 00"));
    EXPECT_THAT(steps, ElementsAre("125: step 0", "290: step 1", "375: step 2", "540: step 3"));
}

// However long play lasts and however late the thread wakes, no swung step moves the grid.
TEST(TransportSwingTest, TheGridDoesNotDrift) {
    struct Case {
        int Swing;
        int LateMs;
    };
    for (const Case c : {Case{66, 40}, Case{58, 20}, Case{50, 0}}) {
        FakePlayClock clock;
        DueRecorder recorder{clock};
        FinishWaiter waiter;
        TransportCallbacks callbacks;
        callbacks.Finished = [&waiter](const DrumStates&) { waiter.Finish(); };
        Transport transport(recorder, clock, callbacks);
        Song song;
        for (int s = 0; s < 40; ++s) {
            PutNote(song, 0, 67, s, s, 0);
        }
        song.Swing = c.Swing;
        clock.WakeLate({Ms(0), Ms(30), Ms(9), Ms(50), Ms(0), Ms(3)});
        ASSERT_TRUE(transport.Play(song, {}, 0, {}));
        waiter.WaitForFinished(1);
        std::vector<std::string> dues;
        for (const std::string& line : recorder.Lines()) {
            if (line.ends_with("90 3C 7F")) {
                dues.push_back(line.substr(line.find('@') + 1));
            }
        }
        std::vector<std::string> expected;
        for (int s = 0; s < 40; ++s) {
            expected.push_back(std::to_string(125 * (s + 1) + (s % 2 == 1 ? c.LateMs : 0)) +
                               ": 90 3C 7F");
        }
        EXPECT_THAT(dues, ElementsAreArray(expected)) << "swing " << c.Swing;
    }
}

TEST_F(SwingAndClicksTest, ASwingSetDuringPlayAppliesToTheStepAwaited) {
    for (int s = 0; s < 4; ++s) {
        PutNote(song, 0, 67, s, s, 0);
    }
    clock.At(Ms(200), [this] { transport.SetSwing(75); });
    Play();
    EXPECT_THAT(steps, ElementsAre("125: step 0", "312: step 1", "375: step 2", "562: step 3"));
}

// In Loop Play the swing goes by the song's steps: a range from an odd step starts late in every
// pass, and the final note-offs after the last pass are those of the step after the range.
TEST_F(SwingAndClicksTest, LoopPlaySwingsTheSongsOddSteps) {
    for (int s = 0; s < 8; ++s) {
        PutNote(song, 0, 67, s, s, 0);
    }
    song.Swing = 66;
    transport.SetLoop(LoopRange{1, 4, 2});
    const std::vector<std::string> lines = Play(1);
    EXPECT_THAT(steps, ElementsAre("165: step 1", "250: step 2", "415: step 3", "500: step 4",
                                   "665: step 1", "750: step 2", "915: step 3", "1000: step 4"));
    EXPECT_EQ(lines.back(), "1165@1165: 80 3C 00");
}

// The metronome clicks on the song's beats, each click one step long, with the steps' due times;
// the song's own messages are those of play without it.
TEST_F(SwingAndClicksTest, TheMetronomeClicksOnTheBeatsBesideTheSong) {
    PutNote(song, 0, 67, 0, 17, 0);
    PutNote(song, 1, 60, 3, 4, 0);
    const std::vector<std::string> plain = Play();
    FakePlayClock clock2;
    DueRecorder recorder2{clock2};
    FinishWaiter waiter2;
    TransportCallbacks callbacks;
    callbacks.Finished = [&waiter2](const DrumStates&) { waiter2.Finish(); };
    Transport clicking(recorder2, clock2, callbacks);
    clicking.SetClicks({true, false});
    ASSERT_TRUE(clicking.Play(song, {}, 0, {}));
    waiter2.WaitForFinished(1);
    const std::vector<std::string> lines = recorder2.Lines();
    EXPECT_EQ(Without(lines, true), plain);
    EXPECT_THAT(Without(lines, false),
                ElementsAre("125@125: 99 4C 64", "250@250: 89 4C 00", "625@625: 99 4D 64",
                            "750@750: 89 4D 00", "1125@1125: 99 4D 64", "1250@1250: 89 4D 00",
                            "1625@1625: 99 4D 64", "1750@1750: 89 4D 00", "2125@2125: 99 4C 64",
                            "2250@2250: 89 4C 00"));
}

// Loop Play clicks on the song's beats in every pass, not on the range's.
TEST_F(SwingAndClicksTest, LoopPlayClicksOnTheSongsBeats) {
    transport.SetClicks({true, false});
    transport.SetLoop(LoopRange{2, 9, 2});
    EXPECT_THAT(Without(Play(2), false),
                ElementsAre("375@375: 99 4D 64", "500@500: 89 4D 00", "875@875: 99 4D 64",
                            "1000@1000: 89 4D 00", "1375@1375: 99 4D 64", "1500@1500: 89 4D 00",
                            "1875@1875: 99 4D 64", "2000@2000: 89 4D 00"));
}

// The count-in is a bar of clicks on the grid, and the song's first step comes one step after its
// last, also without the metronome.
TEST_F(SwingAndClicksTest, TheCountInIsABarOfClicksBeforeTheFirstStep) {
    PutNote(song, 0, 67, 0, 1, 0);
    transport.SetClicks({false, true});
    EXPECT_THAT(Play(),
                ElementsAre("125@125: 99 4C 64", "250@250: 89 4C 00", "625@625: 99 4D 64",
                            "750@750: 89 4D 00", "1125@1125: 99 4D 64", "1250@1250: 89 4D 00",
                            "1625@1625: 99 4D 64", "1750@1750: 89 4D 00", "2125@2125: B0 00 00",
                            "2125@2125: B0 20 00", "2125@2125: C0 00", "2125@2125: 90 3C 7F",
                            "2375@2375: 80 3C 00"));
    EXPECT_THAT(steps, ElementsAre("2125: step 0", "2250: step 1"));
}

TEST_F(SwingAndClicksTest, StopDuringTheCountInEndsPlayWithoutTheSong) {
    PutNote(song, 0, 67, 0, 1, 0);
    transport.SetClicks({true, true});
    clock.At(Ms(700), [this] { transport.Stop(); });
    EXPECT_THAT(Play(), ElementsAre("125@125: 99 4C 64", "250@250: 89 4C 00", "625@625: 99 4D 64",
                                    "750@750: 89 4D 00"));
    EXPECT_TRUE(steps.empty());
}

} // namespace
} // namespace tolvane
