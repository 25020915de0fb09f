#include "playback/transport.h"

#include "test_support/fake_play_clock.h"
#include "test_support/note_fixtures.h"
#include "test_support/timed_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Ms = std::chrono::milliseconds;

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
TransportCallbacks LoggingCallbacks(TimedRecorder& recorder, FinishWaiter& waiter,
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

TEST_F(TransportPlayTest, EmptySongPlaysOneSilentStep) {
    EXPECT_THAT(Play(), ElementsAre("125: step 0", "125: stopped at the end", "250: finished"));
}

TEST_F(TransportPlayTest, StartAfterTheLastNotePlaysOneSilentStep) {
    PutNote(song, 0, 67, 0, 1, 0);
    EXPECT_THAT(Play(7), ElementsAre("125: step 7", "125: stopped at the end", "250: finished"));
}

TEST_F(TransportPlayTest, HeldNoteSoundsUntilTheStepAfterItsLastContinuation) {
    PutNote(song, 0, 67, 0, 2, 0);
    PutNote(song, 1, 67, 4, 4, 0);
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "375: step 2", "500: 80 3C 00",
                                    "500: step 3", "625: B1 00 00", "625: B1 20 00", "625: C1 00",
                                    "625: 91 3C 7F", "625: step 4", "625: stopped at the end",
                                    "750: 81 3C 00", "750: finished"));
}

TEST_F(TransportPlayTest, TouchingNotesInOneRowGiveNoteOffThenNoteOn) {
    PutNote(song, 1, 67, 0, 0, 0);
    PutNote(song, 1, 67, 1, 1, 0);
    EXPECT_THAT(Play(), ElementsAre("125: B1 00 00", "125: B1 20 00", "125: C1 00", "125: 91 3C 7F",
                                    "125: step 0", "250: 81 3C 00", "250: 91 3C 7F", "250: step 1",
                                    "250: stopped at the end", "375: 81 3C 00", "375: finished"));
}

TEST_F(TransportPlayTest, InstrumentChangeSetsUpBeforeThePreviousNoteOff) {
    PutNote(song, 0, 67, 0, 0, 5);
    PutNote(song, 0, 60, 1, 1, 6);
    PutNote(song, 0, 60, 2, 2, 6); // same instrument: no set-up
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 05", "125: 90 3C 7F",
                                    "125: step 0", "250: B0 00 00", "250: B0 20 00", "250: C0 06",
                                    "250: 80 3C 00", "250: 90 43 7F", "250: step 1",
                                    "375: 80 43 00", "375: 90 43 7F", "375: step 2",
                                    "375: stopped at the end", "500: 80 43 00", "500: finished"));
}

TEST_F(TransportPlayTest, FirstNoteOfEveryTrackSetsUpItsInstrumentInEachPlay) {
    PutNote(song, 2, 67, 0, 0, 0);
    PutNote(song, 7, 67, 0, 0, 0);
    const std::vector<std::string> onePlay = {
        "125: B2 00 00", "125: B2 20 00",           "125: C2 00",    "125: 92 3C 7F",
        "125: B7 00 00", "125: B7 20 00",           "125: C7 00",    "125: 97 3C 7F",
        "125: step 0",   "125: stopped at the end", "250: 82 3C 00", "250: 87 3C 00",
        "250: finished"};
    EXPECT_THAT(Play(), ElementsAreArray(onePlay));

    // The second play starts 250 ms later on the clock; it sets up the instruments again.
    std::vector<std::string> twoPlays = onePlay;
    for (const std::string& line : onePlay) {
        const auto colon = line.find(':');
        twoPlays.push_back(std::to_string(std::stoi(line.substr(0, colon)) + 250) +
                           line.substr(colon));
    }
    EXPECT_THAT(Play(), ElementsAreArray(twoPlays));
}

TEST_F(TransportPlayTest, HiddenTrackSendsNothingAndDoesNotExtendTheSong) {
    PutNote(song, 0, 67, 0, 0, 0);
    PutNote(song, 3, 67, 0, 20, 0);
    hidden.set(3);
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "125: stopped at the end", "250: 80 3C 00",
                                    "250: finished"));
}

TEST_F(TransportPlayTest, StopDuringALongNoteEndsItOneStepAfterTheLastStepSent) {
    PutNote(song, 0, 67, 0, 50, 0);
    clock.At(Ms(300), [this] { transport.Stop(); }); // while waiting for step 2, due at 375
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "375: step 2",
                                    "375: stopped by the user", "500: 80 3C 00", "500: finished"));
}

TEST_F(TransportPlayTest, StopBeforeTheFirstStepStillSendsIt) {
    PutNote(song, 0, 67, 0, 50, 0);
    clock.At(Ms(1), [this] { transport.Stop(); });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "125: stopped by the user", "250: 80 3C 00",
                                    "250: finished"));
}

TEST_F(TransportPlayTest, MelodicThenPercussionNoteOffReachesTheMelodicNote) {
    PutNote(song, 4, 67, 0, 0, 0);
    PutNote(song, 4, 67, 1, 1, 129); // key 36 on channel 9: no message for its set-up
    PutNote(song, 4, 67, 2, 2, 0);
    EXPECT_THAT(Play(), ElementsAre("125: B4 00 00", "125: B4 20 00", "125: C4 00", "125: 94 3C 7F",
                                    "125: step 0", "250: 84 3C 00", "250: 99 24 7F", "250: step 1",
                                    "375: B4 00 00", "375: B4 20 00", "375: C4 00", "375: 89 24 00",
                                    "375: 94 3C 7F", "375: step 2", "375: stopped at the end",
                                    "500: 84 3C 00", "500: finished"));
    EXPECT_EQ(finalDrum[4], (DrumState{false, 36}));
}

TEST_F(TransportPlayTest, PlayStartedInsideANoteStaysSilentAndStillEndsIt) {
    PutNote(song, 6, 67, 0, 3, 0);
    EXPECT_THAT(Play(2), ElementsAre("125: step 2", "250: step 3", "250: stopped at the end",
                                     "375: 86 3C 00", "375: finished"));
}

TEST_F(TransportPlayTest, PercussionStateIsHandedOverAndBack) {
    PutNote(song, 2, 67, 0, 3, 0);
    PutNote(song, 5, 10, 0, 0, 140);
    drum[2] = DrumState{true, 40};
    EXPECT_THAT(Play(1), ElementsAre("125: step 1", "250: step 2", "375: step 3",
                                     "375: stopped at the end", "500: 89 28 00", "500: finished"));
    EXPECT_EQ(finalDrum[2], (DrumState{true, 40}));
    EXPECT_EQ(finalDrum[5], DrumState{}); // its note was not reached

    EXPECT_TRUE(transport.Play(song, hidden, 0, drum));
    waiter.WaitForFinished(2);
    EXPECT_EQ(finalDrum[5], (DrumState{true, 47}));
}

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

TEST_F(TransportPlayTest, PlayAndShutdownFromTheCallbacksAreIgnored) {
    PutNote(song, 0, 67, 0, 1, 0);
    bool replayed = true;
    clock.At(Ms(10), [&] {
        replayed = transport.Play(song, hidden, 0, drum);
        transport.Shutdown();
    });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "250: stopped at the end",
                                    "375: 80 3C 00", "375: finished"));
    EXPECT_FALSE(replayed);
}

// --- Loop play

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

TEST(TransportTest, TempoSetsStepMs) {
    FakePlayClock clock;
    TimedRecorder recorder{clock};
    Transport transport(recorder, clock, {});
    EXPECT_EQ(transport.StepMs(), 125);
    transport.SetTempo(100);
    EXPECT_EQ(transport.StepMs(), 142);
    EXPECT_EQ(transport.State(), TransportState::Idle);
}

// Plays on the real clock at 300 beats per minute (50 ms a step). Nothing here depends on how
// long anything takes: the checks are about order and counts.
class TransportRealTimeTest : public ::testing::Test {
protected:
    Song song;
    SteadyPlayClock clock;
    TimedRecorder recorder{clock};
    FinishWaiter waiter;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> stepsSent;
    std::vector<StopCause> stops;
    int finishedCount = 0;
    Transport transport{recorder, clock, Callbacks()};

    void SetUp() override { transport.SetTempo(300); }

    TransportCallbacks Callbacks() {
        TransportCallbacks callbacks;
        callbacks.StepSent = [this](int step) {
            std::lock_guard lock(mutex);
            stepsSent.push_back(step);
            changed.notify_all();
        };
        callbacks.Stopped = [this](StopCause cause) {
            std::lock_guard lock(mutex);
            stops.push_back(cause);
        };
        callbacks.Finished = [this](const DrumStates&) {
            {
                std::lock_guard lock(mutex);
                ++finishedCount;
            }
            waiter.Finish();
        };
        return callbacks;
    }

    void WaitForSteps(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stepsSent.size() >= count; });
    }

    // Every note-on has been followed by a note-off of its channel and key.
    static std::set<std::pair<int, int>> Sounding(const std::vector<ShortMessage>& messages) {
        std::set<std::pair<int, int>> sounding;
        for (const ShortMessage m : messages) {
            const int kind = StatusOf(m) & 0xF0;
            const std::pair<int, int> note{StatusOf(m) & 0x0F, Data1Of(m)};
            if (kind == 0x90) {
                sounding.insert(note);
            } else if (kind == 0x80) {
                sounding.erase(note);
            }
        }
        return sounding;
    }
};

TEST_F(TransportRealTimeTest, ShortPlayRunsToItsEnd) {
    PutNote(song, 0, 67, 0, 1, 0);
    PutNote(song, 3, 60, 2, 2, 131);
    ASSERT_TRUE(transport.Play(song, {}, 0, {}));
    waiter.WaitForFinished(1);
    EXPECT_EQ(transport.State(), TransportState::Idle);
    EXPECT_EQ(stepsSent, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(stops, (std::vector<StopCause>{StopCause::SongEnd}));
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(recorder.Messages(),
              (std::vector<ShortMessage>{0x0000B0, 0x0020B0, 0x0000C0, 0x7F3C90, 0x003C80, 0x7F2699,
                                         0x002689}));
}

TEST_F(TransportRealTimeTest, StopMidPlayReleasesEveryNote) {
    PutNote(song, 0, 67, 0, 200, 0);
    PutNote(song, 1, 40, 0, 200, 30);
    PutNote(song, 2, 10, 1, 200, 150);
    PutNote(song, 3, 80, 0, 0, 0);
    PutNote(song, 3, 80, 1, 200, 129);
    ASSERT_TRUE(transport.Play(song, {}, 0, {}));
    WaitForSteps(3);
    transport.Stop();
    EXPECT_NE(transport.State(), TransportState::Playing);
    waiter.WaitForFinished(1);
    EXPECT_LT(stepsSent.size(), 200u);
    EXPECT_EQ(stops, (std::vector<StopCause>{StopCause::User}));
    EXPECT_TRUE(Sounding(recorder.Messages()).empty());
    EXPECT_FALSE(recorder.Messages().empty());
}

TEST_F(TransportRealTimeTest, PlayWhilePlayingOrFinishingIsIgnored) {
    PutNote(song, 0, 67, 0, 200, 0);
    ASSERT_TRUE(transport.Play(song, {}, 0, {}));
    EXPECT_FALSE(transport.Play(song, {}, 0, {}));
    WaitForSteps(1);
    EXPECT_FALSE(transport.Play(song, {}, 0, {}));
    transport.Stop();
    EXPECT_EQ(transport.State(), TransportState::Finishing);
    EXPECT_FALSE(transport.Play(song, {}, 0, {}));
    waiter.WaitForFinished(1);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(recorder.Messages(),
              (std::vector<ShortMessage>{0x0000B0, 0x0020B0, 0x0000C0, 0x7F3C90, 0x003C80}));

    // Idle again: the next Play starts.
    EXPECT_TRUE(transport.Play(song, {}, 198, {}));
    waiter.WaitForFinished(2);
    EXPECT_EQ(finishedCount, 2);
}

TEST_F(TransportRealTimeTest, ShutdownEndsPlayAtOnceWithEveryNoteReleased) {
    PutNote(song, 0, 67, 0, 200, 0);
    PutNote(song, 5, 67, 0, 200, 140);
    ASSERT_TRUE(transport.Play(song, {}, 0, {}));
    WaitForSteps(1);
    transport.SetTempo(20); // the wait under way now lasts a second; Shutdown must cut it
    transport.Shutdown();
    EXPECT_EQ(transport.State(), TransportState::Idle);
    EXPECT_LT(stepsSent.size(), 200u);
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(finishedCount, 0);
    EXPECT_EQ(recorder.Messages(),
              (std::vector<ShortMessage>{0x0000B0, 0x0020B0, 0x0000C0, 0x7F3C90, 0x7F2F99, 0x003C80,
                                         0x002F89}));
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
