/*
 * Drives StepSequencer with no timing: a Recorder keeps every short message as its packed word,
 * low byte the status. Each test fills the song and hidden set in place, since the sequencer holds
 * them by reference and reads them at Start and at each step.
 */
#include "playback/step_sequencer.h"
#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

using testing_notes::PutNote;

struct Recorder : ShortMessageSink {
    std::vector<ShortMessage> messages;
    void SendShortMessage(ShortMessage m) override { messages.push_back(m); }
};

class StepSequencerTest : public ::testing::Test {
protected:
    Song song;
    TrackSet hidden;
    Recorder recorder;
    ChannelSender sender{recorder};
    StepSequencer sequencer{song, hidden, sender};

    // Clearing first makes the result only the messages of the one step sent.
    std::vector<ShortMessage> Step() {
        recorder.messages.clear();
        sequencer.SendStep();
        return recorder.messages;
    }
};

TEST_F(StepSequencerTest, VisibleTracksSendInTrackOrder) {
    PutNote(song, 5, 67, 0, 0, 1);
    PutNote(song, 0, 60, 0, 0, 2);
    PutNote(song, 3, 50, 0, 0, 3);
    hidden.set(3);
    sequencer.Start(0);
    EXPECT_EQ(Step(), (std::vector<ShortMessage>{0x0000B0, 0x0020B0, 0x0002C0, 0x7F4390, //
                                                 0x0000B5, 0x0020B5, 0x0001C5, 0x7F3C95}));
}

// Track 1 is hidden, so SongEnd 3 comes from track 2 alone, and track 1's stepper keeps its reset
// state after a step.
TEST_F(StepSequencerTest, HiddenTrackKeepsItsStateAndDoesNotExtendTheSong) {
    PutNote(song, 1, 67, 0, 9, 0);
    PutNote(song, 2, 67, 0, 3, 0);
    hidden.set(1);
    sequencer.Start(0);
    EXPECT_EQ(sequencer.SongEnd(), 3);
    sequencer.SendStep();
    EXPECT_EQ(sequencer.Track(1).PrevCell(), EmptyCell);
    EXPECT_EQ(sequencer.Track(1).PrevInst(), -1);
    EXPECT_EQ(sequencer.Track(2).PrevCell(), StartCell(67));
    EXPECT_EQ(sequencer.Track(2).PrevInst(), 0);
}

// Start(2) on a note ending at step 3: Advance after step 2 is false and after step 3 true,
// leaving PlayStep at 4, one past SongEnd.
TEST_F(StepSequencerTest, AdvanceReportsThePassingOfSongEnd) {
    PutNote(song, 0, 67, 2, 3, 0);
    sequencer.Start(2);
    EXPECT_EQ(sequencer.PlayStep(), 2);
    EXPECT_EQ(sequencer.SendStep(), 2);
    EXPECT_FALSE(sequencer.Advance());
    EXPECT_EQ(sequencer.SendStep(), 3);
    EXPECT_TRUE(sequencer.Advance());
    EXPECT_EQ(sequencer.PlayStep(), 4);
}

// A start past the note sends nothing at that step, and the first Advance ends play.
TEST_F(StepSequencerTest, StartAfterTheLastNotePlaysOneStep) {
    PutNote(song, 0, 67, 0, 1, 0);
    sequencer.Start(500);
    EXPECT_TRUE(Step().empty());
    EXPECT_TRUE(sequencer.Advance());
}

TEST_F(StepSequencerTest, StartIsHeldInsideTheGrid) {
    sequencer.Start(5000);
    EXPECT_EQ(sequencer.PlayStep(), LastGridStep);
    sequencer.Start(-3);
    EXPECT_EQ(sequencer.PlayStep(), 0);
}

TEST_F(StepSequencerTest, StartForgetsThePreviousPlay) {
    PutNote(song, 0, 67, 0, 5, 7);
    sequencer.Start(0);
    sequencer.SendStep();
    sequencer.Start(0);
    EXPECT_EQ(sequencer.Track(0).PrevCell(), EmptyCell);
    EXPECT_EQ(sequencer.Track(0).PrevInst(), -1);
    EXPECT_EQ(Step(), (std::vector<ShortMessage>{0x0000B0, 0x0020B0, 0x0007C0, 0x7F3C90}));
}

// The sender's drum state makes a start inside the note strike nothing, yet SendEndOfPlay still
// ends the percussion key it records.
TEST_F(StepSequencerTest, PercussionStateComesFromTheSender) {
    PutNote(song, 2, 67, 0, 3, 0);
    sender.Drum[2] = DrumState{true, 40};
    sequencer.Start(1); // inside the note: nothing struck, the ending note-off still goes out
    EXPECT_TRUE(Step().empty());
    recorder.messages.clear();
    sequencer.SendEndOfPlay();
    EXPECT_EQ(recorder.messages, (std::vector<ShortMessage>{0x002889}));
}

// Track 6's one-step note still sounds after step 0, but once hidden SendEndOfPlay skips it, so
// only tracks 0 and 4 get note-offs.
TEST_F(StepSequencerTest, EndOfPlayEndsWhatSoundsOnVisibleTracksOnly) {
    PutNote(song, 0, 67, 0, 5, 0);
    PutNote(song, 4, 60, 0, 5, 130);
    PutNote(song, 6, 50, 0, 0, 0);
    sequencer.Start(0);
    sequencer.SendStep();
    hidden.set(6); // hiding is locked during play; this checks only which tracks are closed
    recorder.messages.clear();
    sequencer.SendEndOfPlay();
    EXPECT_EQ(recorder.messages, (std::vector<ShortMessage>{0x003C80, 0x002589}));
}

TEST_F(StepSequencerTest, SetUpsReachTheSenderPercussionState) {
    PutNote(song, 3, 67, 0, 0, 131);
    sequencer.Start(0);
    sequencer.SendStep();
    EXPECT_EQ(sender.Drum[3], (DrumState{true, 38}));
}

} // namespace
} // namespace tolvane
