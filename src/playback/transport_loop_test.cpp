#include "playback/transport.h"

#include "playback/transport_test_fixture.h"
#include "test_support/note_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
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

// Notes crossing both ends of the range 2..5: track 0 holds a note from before the range into it,
// track 1 one from inside the range past its end, and track 2 a percussion note at step 4 after a
// note that reaches into the range.
Song LoopSong() {
    Song song;
    PutNote(song, 0, 67, 0, 3, 0);
    PutNote(song, 1, 60, 4, 7, 5);
    PutNote(song, 2, 64, 1, 2, 129);
    PutNote(song, 2, 50, 4, 4, 129);
    return song;
}

// The messages of one pass of LoopSong's range 2..5, the first step due at `at`.
std::vector<std::string> LoopSongPass(int at) {
    auto t = [at](int steps, const char* what) {
        return std::to_string(at + 125 * steps) + ": " + what;
    };
    return {t(0, "step 2"), t(1, "82 3F 00"), // the note reaching into the range ends on its own
                                              // channel
            t(1, "step 3"), t(2, "80 3C 00"), t(2, "B1 00 00"), t(2, "B1 20 00"), t(2, "C1 05"),
            t(2, "91 43 7F"), t(2, "99 24 7F"), t(2, "step 4"), t(3, "89 24 00"), t(3, "step 5")};
}

TEST_F(TransportPlayTest, LoopRestartsTheRangeOneStepLaterAsANewPlayKeepingThePercussionState) {
    song = LoopSong();
    transport.SetLoop(LoopRange{2, 5, 2});
    std::vector<std::string> expected = LoopSongPass(125);
    // The wrap: the note crossing the range's end stops, then step 2 plays as play's first step.
    std::vector<std::string> second = LoopSongPass(625);
    second.insert(second.begin(), "625: 81 43 00");
    // Track 2 took up the percussion sound in the first pass: the note-off of its continuation at
    // step 3 now goes to the percussion key, as it would in the next play.
    second[2] = "750: 89 24 00";
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(),
                    {"1000: stopped at the end", "1125: 81 43 00", "1125: finished"});
    EXPECT_THAT(Play(2), ElementsAreArray(expected));
}

// Only the sent messages of a log, each moved by `shiftMs`.
std::vector<std::string> MessagesOf(const std::vector<std::string>& lines, int shiftMs = 0) {
    std::vector<std::string> messages;
    for (const std::string& line : lines) {
        const auto colon = line.find(':');
        const std::string what = line.substr(colon + 2);
        const bool hex = what.size() >= 5 && what[2] == ' ' && std::isxdigit(what[0]) != 0 &&
                         std::isxdigit(what[1]) != 0; // "90 3C 7F", "C1 05"
        if (hex) {
            messages.push_back(std::to_string(std::stoi(line.substr(0, colon)) + shiftMs) + ": " +
                               what);
        }
    }
    return messages;
}

TEST_F(TransportPlayTest, TwoPassesAreTwoPlaysOfTheRangeJoinedAtTheWrap) {
    // Two plays of the song cut after the range, from its first step, the second with the
    // percussion state the first handed back; the second one starts a step earlier in the loop,
    // at the first play's final note-offs.
    song = LoopSong();
    for (auto& cells : song.NoteGrid) {
        std::fill(cells.begin() + 6, cells.end(), EmptyCell);
    }
    const std::vector<std::string> first = MessagesOf(Play(2));
    drum = finalDrum;
    const std::vector<std::string> both = MessagesOf(Play(2));
    std::vector<std::string> joined = first;
    for (const std::string& line : MessagesOf({both.begin() + first.size(), both.end()}, -125)) {
        joined.push_back(line);
    }

    FakePlayClock loopClock;
    TimedRecorder loopRecorder{loopClock};
    FinishWaiter loopWaiter;
    Transport looping{loopRecorder, loopClock, LoggingCallbacks(loopRecorder, loopWaiter)};
    looping.SetLoop(LoopRange{2, 5, 2});
    ASSERT_TRUE(looping.Play(LoopSong(), hidden, 2, DrumStates{}));
    loopWaiter.WaitForFinished(1);
    EXPECT_THAT(MessagesOf(loopRecorder.Lines()), ElementsAreArray(joined));
}

// Every wake-up comes 7 ms late: every step of every pass, the wraps included, is still sent 7 ms
// after its place on the grid, so twenty passes drift no more than one.
TEST_F(TransportPlayTest, LoopPassesKeepToTheGrid) {
    PutNote(song, 0, 67, 0, 1, 0);
    transport.SetLoop(LoopRange{0, 1, 20});
    clock.WakeLate(std::vector<Ms>(41, Ms(7)));
    std::vector<std::string> steps;
    for (const std::string& line : Play()) {
        if (line.find(": step") != std::string::npos) {
            steps.push_back(line);
        }
    }
    ASSERT_EQ(steps.size(), 40u);
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(steps[k], std::to_string(125 * (k + 1) + 7) + ": step " + std::to_string(k % 2));
    }
    EXPECT_EQ(clock.NowMs(), 125 * 41 + 7);
}

// A range that reaches past the song's end plays its silent steps too; Stop during the wait for
// the wrap still sends the wrap, then the final wait and the note-offs follow.
TEST_F(TransportPlayTest, StopWhileWaitingForTheWrapStillSendsItAndEndsAsUsual) {
    PutNote(song, 3, 67, 0, 0, 0);
    transport.SetLoop(LoopRange{0, 2, 0});
    clock.At(Ms(400), [this] { transport.Stop(); }); // the wrap is due at 500
    EXPECT_THAT(Play(), ElementsAre("125: B3 00 00", "125: B3 20 00", "125: C3 00", "125: 93 3C 7F",
                                    "125: step 0", "250: 83 3C 00", "250: step 1", "375: step 2",
                                    "500: B3 00 00", "500: B3 20 00", "500: C3 00", "500: 93 3C 7F",
                                    "500: step 0", "500: stopped by the user", "625: 83 3C 00",
                                    "625: finished"));
}

// Taking the loop away lets the pass under way run to the song's end as a plain play, also when
// that happens while the wrap is awaited: the step time after the song's last step is then the
// final wait.
TEST_F(TransportPlayTest, TakingTheLoopAwayLetsThePassRunToTheSongsEnd) {
    const struct {
        int atMs;
        int to;
        std::vector<std::string> expected;
    } cases[] = {
        {300,
         1,
         {"125: 93 3C 7F", "125: step 0", "250: step 1", "375: step 2", "375: stopped at the end",
          "500: 83 3C 00", "500: finished"}},
        {400,
         2,
         {"125: 93 3C 7F", "125: step 0", "250: step 1", "375: step 2", "500: stopped at the end",
          "500: 83 3C 00", "500: finished"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atMs);
        FakePlayClock caseClock;
        TimedRecorder caseRecorder{caseClock};
        FinishWaiter caseWaiter;
        Transport caseTransport{caseRecorder, caseClock,
                                LoggingCallbacks(caseRecorder, caseWaiter)};
        Song held;
        PutNote(held, 3, 67, 0, 2, 0);
        caseTransport.SetLoop(LoopRange{0, c.to, 0});
        caseClock.At(Ms(c.atMs), [&caseTransport] { caseTransport.SetLoop(std::nullopt); });
        ASSERT_TRUE(caseTransport.Play(held, hidden, 0, drum));
        caseWaiter.WaitForFinished(1);
        std::vector<std::string> lines = caseRecorder.Lines();
        lines.erase(lines.begin(), lines.begin() + 3); // the instrument set-up
        EXPECT_THAT(lines, ElementsAreArray(c.expected));
    }
}

TEST(TransportLoopTest, ARangeOutsideTheGridOrBackwardsIsNoLoop) {
    FakePlayClock clock;
    TimedRecorder recorder{clock};
    Transport transport(recorder, clock, {});
    const std::optional<LoopRange> cases[] = {LoopRange{-1, 3, 0}, LoopRange{4, 3, 0},
                                              LoopRange{0, 1001, 0}, LoopRange{0, 3, -1}};
    for (const auto& loop : cases) {
        transport.SetLoop(LoopRange{0, 0, 0});
        transport.SetLoop(loop);
        EXPECT_EQ(transport.Loop(), std::nullopt);
    }
    transport.SetLoop(LoopRange{0, 1000, 3});
    EXPECT_EQ(transport.Loop(), (LoopRange{0, 1000, 3}));
}

} // namespace
} // namespace tolvane
