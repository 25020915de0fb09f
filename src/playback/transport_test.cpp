/*
 * Tests the transport's play thread by the short messages it sends and the StepSent, Stopped and
 * Finished callbacks it makes, all in one order. The TransportPlayTest cases run in the virtual
 * time of a FakePlayClock at 125 ms a step, so every line carries its exact time.
 * TransportRealTimeTest plays on a SteadyPlayClock at 50 ms a step and checks only order, counts
 * and which notes are left sounding. The cases cover empty songs, held and touching notes,
 * instrument set-up, hidden tracks, Stop, percussion state handed in and back, calls made from
 * inside play, and Shutdown.
 */
#include "playback/transport.h"

#include "playback/transport_test_fixture.h"
#include "test_support/note_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>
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

// With no notes the song still has one step: step 0 goes out one step after the start, play stops
// at the end at once, and Finished comes a step later, when final note-offs would be due.
TEST_F(TransportPlayTest, EmptySongPlaysOneSilentStep) {
    EXPECT_THAT(Play(), ElementsAre("125: step 0", "125: stopped at the end", "250: finished"));
}

TEST_F(TransportPlayTest, StartAfterTheLastNotePlaysOneSilentStep) {
    PutNote(song, 0, 67, 0, 1, 0);
    // Step 7 lies past the note, which ends at step 1, so play sends only that step and no
    // messages.
    EXPECT_THAT(Play(7), ElementsAre("125: step 7", "125: stopped at the end", "250: finished"));
}

TEST_F(TransportPlayTest, HeldNoteSoundsUntilTheStepAfterItsLastContinuation) {
    // The note held over steps 0 to 2 is released at 500 together with step 3; the note at step 4
    // is the last, so its note-off comes at 750, one step later.
    PutNote(song, 0, 67, 0, 2, 0);
    PutNote(song, 1, 67, 4, 4, 0);
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "375: step 2", "500: 80 3C 00",
                                    "500: step 3", "625: B1 00 00", "625: B1 20 00", "625: C1 00",
                                    "625: 91 3C 7F", "625: step 4", "625: stopped at the end",
                                    "750: 81 3C 00", "750: finished"));
}

// At 250 the first note is released before the second strikes, and the instrument is set up only
// once because it does not change.
TEST_F(TransportPlayTest, TouchingNotesInOneRowGiveNoteOffThenNoteOn) {
    PutNote(song, 1, 67, 0, 0, 0);
    PutNote(song, 1, 67, 1, 1, 0);
    EXPECT_THAT(Play(), ElementsAre("125: B1 00 00", "125: B1 20 00", "125: C1 00", "125: 91 3C 7F",
                                    "125: step 0", "250: 81 3C 00", "250: 91 3C 7F", "250: step 1",
                                    "250: stopped at the end", "375: 81 3C 00", "375: finished"));
}

// At 250 the bank select and program change for instrument 6 come before the note-off of the
// instrument 5 note; the third note sends only an off and an on.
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
    // Both tracks set up their instruments before their note-ons, track 2 before track 7, and
    // their note-offs keep that order.
    const std::vector<std::string> onePlay = {
        "125: B2 00 00", "125: B2 20 00",           "125: C2 00",    "125: 92 3C 7F",
        "125: B7 00 00", "125: B7 20 00",           "125: C7 00",    "125: 97 3C 7F",
        "125: step 0",   "125: stopped at the end", "250: 82 3C 00", "250: 87 3C 00",
        "250: finished"};
    EXPECT_THAT(Play(), ElementsAreArray(onePlay));

    // The second play starts 250 ms later on the clock; it sets up the instruments again.
    std::vector<std::string> twoPlays = onePlay;
    // The recorder keeps the lines of earlier plays, so the expected log is the first play
    // followed by its lines shifted by 250 ms, the time that play took; for example "125: B2 00
    // 00" becomes "375: B2 00 00".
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
    // Track 3 is hidden, so its note that lasts to step 20 neither sounds nor keeps play going
    // past step 0.
    hidden.set(3);
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "125: stopped at the end", "250: 80 3C 00",
                                    "250: finished"));
}

TEST_F(TransportPlayTest, StopDuringALongNoteEndsItOneStepAfterTheLastStepSent) {
    PutNote(song, 0, 67, 0, 50, 0);
    // Step 2 still goes out at 375, the stop is reported after it, and the long note is released
    // one step later, at 500.
    clock.At(Ms(300), [this] { transport.Stop(); }); // while waiting for step 2, due at 375
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "375: step 2",
                                    "375: stopped by the user", "500: 80 3C 00", "500: finished"));
}

TEST_F(TransportPlayTest, StopBeforeTheFirstStepStillSendsIt) {
    PutNote(song, 0, 67, 0, 50, 0);
    // The Stop at 1 ms comes before the first step is due, yet step 0 and its note-on go out at
    // 125.
    clock.At(Ms(1), [this] { transport.Stop(); });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "125: stopped by the user", "250: 80 3C 00",
                                    "250: finished"));
}

TEST_F(TransportPlayTest, MelodicThenPercussionNoteOffReachesTheMelodicNote) {
    PutNote(song, 4, 67, 0, 0, 0);
    PutNote(song, 4, 67, 1, 1, 129); // key 36 on channel 9: no message for its set-up
    PutNote(song, 4, 67, 2, 2, 0);
    // At 375 the melodic instrument is set up again, then the percussion note on channel 9 is
    // released, and only then does the melodic note strike.
    EXPECT_THAT(Play(), ElementsAre("125: B4 00 00", "125: B4 20 00", "125: C4 00", "125: 94 3C 7F",
                                    "125: step 0", "250: 84 3C 00", "250: 99 24 7F", "250: step 1",
                                    "375: B4 00 00", "375: B4 20 00", "375: C4 00", "375: 89 24 00",
                                    "375: 94 3C 7F", "375: step 2", "375: stopped at the end",
                                    "500: 84 3C 00", "500: finished"));
    // Finished hands back track 4's state with the first field false and key 36, the key of its
    // percussion note.
    EXPECT_EQ(finalDrum[4], (DrumState{false, 36}));
}

TEST_F(TransportPlayTest, PlayStartedInsideANoteStaysSilentAndStillEndsIt) {
    PutNote(song, 6, 67, 0, 3, 0);
    // A start at step 2 inside a note from step 0 sends no note-on, yet the note-off on channel 6
    // still goes out one step after step 3.
    EXPECT_THAT(Play(2), ElementsAre("125: step 2", "250: step 3", "250: stopped at the end",
                                     "375: 86 3C 00", "375: finished"));
}

TEST_F(TransportPlayTest, PercussionStateIsHandedOverAndBack) {
    PutNote(song, 2, 67, 0, 3, 0);
    PutNote(song, 5, 10, 0, 0, 140);
    // Handed in, this state makes play end track 2's note with a channel 9 note-off on key 40
    // (0x28) instead of one on channel 2.
    drum[2] = DrumState{true, 40};
    EXPECT_THAT(Play(1), ElementsAre("125: step 1", "250: step 2", "375: step 3",
                                     "375: stopped at the end", "500: 89 28 00", "500: finished"));
    EXPECT_EQ(finalDrum[2], (DrumState{true, 40}));
    EXPECT_EQ(finalDrum[5], DrumState{}); // its note was not reached

    // The second play starts at step 0 and reaches track 5's percussion note; WaitForFinished
    // takes 2 because the waiter counts every Finished of the fixture.
    EXPECT_TRUE(transport.Play(song, hidden, 0, drum));
    waiter.WaitForFinished(2);
    EXPECT_EQ(finalDrum[5], (DrumState{true, 47}));
}

TEST_F(TransportPlayTest, PlayAndShutdownFromTheCallbacksAreIgnored) {
    PutNote(song, 0, 67, 0, 1, 0);
    bool replayed = true;
    // This action runs while play is under way: Play is refused there and Shutdown changes
    // nothing, so the log is that of a play left alone.
    clock.At(Ms(10), [&] {
        replayed = transport.Play(song, hidden, 0, drum);
        transport.Shutdown();
    });
    EXPECT_THAT(Play(), ElementsAre("125: B0 00 00", "125: B0 20 00", "125: C0 00", "125: 90 3C 7F",
                                    "125: step 0", "250: step 1", "250: stopped at the end",
                                    "375: 80 3C 00", "375: finished"));
    EXPECT_FALSE(replayed);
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

    // 300 beats per minute gives the 50 ms steps named above, set before each test body calls
    // Play.
    void SetUp() override { transport.SetTempo(300); }

    TransportCallbacks Callbacks() {
        TransportCallbacks callbacks;
        // StepSent runs on the play thread, so the vector is changed under the lock and
        // WaitForSteps is woken.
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

    // There is no timeout: this returns only once at least count steps have been reported.
    void WaitForSteps(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stepsSent.size() >= count; });
    }

    // Every note-on has been followed by a note-off of its channel and key.
    static std::set<std::pair<int, int>> Sounding(const std::vector<ShortMessage>& messages) {
        std::set<std::pair<int, int>> sounding;
        for (const ShortMessage m : messages) {
            // Only note-on (0x9n) and note-off (0x8n) change the set, keyed by channel and key, so
            // an empty result means that every note struck was also released.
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
    // Each ShortMessage holds the status in its low byte, then the first and second data bytes, so
    // 0x7F3C90 is "90 3C 7F"; the percussion note goes out on channel 9.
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
    // Every note runs to step 200, so fewer than 200 steps sent shows that Stop cut play short,
    // and Sounding shows that every note, melodic and percussion, got its note-off.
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
    // Play returns false both while playing and while Finishing; the messages show that these
    // refused calls sent nothing.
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
    // Started at step 198, inside the note that lasts to step 200, the second play runs only a few
    // steps before its Finished.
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
    // Shutdown releases the notes but makes neither the Stopped nor the Finished callback, and it
    // returns only once the state is Idle.
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(finishedCount, 0);
    EXPECT_EQ(recorder.Messages(),
              (std::vector<ShortMessage>{0x0000B0, 0x0020B0, 0x0000C0, 0x7F3C90, 0x7F2F99, 0x003C80,
                                         0x002F89}));
}

} // namespace
} // namespace tolvane
