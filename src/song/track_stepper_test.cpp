/*
 * Runs short cell sequences through TrackStepper and compares the events, written as words with
 * one "| " per step, against expected strings. Also checks that Reset forgets the last instrument
 * and the sounding note, and that a drum state passed to Reset addresses a note-off that had no
 * note-on.
 */
#include "song/track_stepper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

// Runs a track's cells through the stepper and writes the events as short words:
// "P40" program set-up, "off 9/36" note-off channel/key, "on 2/60" note-on.
std::string RunTrack(int track, const std::vector<std::pair<Cell, int>>& cells, bool close = true) {
    TrackStepper stepper(track);
    // Each run starts from the default drum state, with no percussion carried in.
    stepper.Reset({});
    std::string out;
    auto append = [&out](const StepEvents& e) {
        if (e.Program) {
            out += "P" + std::to_string(*e.Program) + " ";
        }
        if (e.NoteOff) {
            out += "off " + std::to_string(e.NoteOff->Channel) + "/" +
                   std::to_string(e.NoteOff->Key) + " ";
        }
        if (e.NoteOn) {
            out += "on " + std::to_string(e.NoteOn->Channel) + "/" + std::to_string(e.NoteOn->Key) +
                   " ";
        }
        // Every step ends in "| ", even one without events. This way two empty cells plus Close
        // read "| | | ", and the steps stay aligned with the cells.
        out += "| ";
    };
    for (const auto& [cell, inst] : cells) {
        append(stepper.Step(cell, inst));
    }
    // Close adds one more step, which shows the note-off of whatever still sounds.
    if (close) {
        append(stepper.Close());
    }
    return out;
}

TEST(TrackStepperTest, StateMachineTable) {
    struct Case {
        const char* what;
        int track;
        std::vector<std::pair<Cell, int>> cells;
        const char* expected;
    };
    // Each case lists (cell, instrument) pairs for one track number. The expected string holds one
    // "| "-ended group per cell, plus one for Close. The percussion cases show the note-off
    // following the note-on to channel 9 and back.
    const Case cases[] = {
        {"empty track sends nothing", 0, {{-1, 0}, {-1, 0}}, "| | | "},
        {"held note: on at start, off after the last continuation",
         2,
         {{67, 0}, {1067, 0}, {1067, 0}},
         "P0 on 2/60 | | | off 2/60 | "},
        {"touching notes in one row give off then on",
         1,
         {{67, 5}, {67, 5}},
         "P5 on 1/60 | off 1/60 on 1/60 | off 1/60 | "},
        {"a changed instrument is set up before the previous note-off",
         0,
         {{67, 5}, {60, 6}},
         "P5 on 0/60 | P6 off 0/60 on 0/67 | off 0/67 | "},
        {"percussion plays its key on channel 9 whatever the row",
         3,
         {{0, 131}, {-1, 0}, {90, 131}},
         "P131 on 9/38 | off 9/38 | on 9/38 | off 9/38 | "},
        {"melodic then percussion: the note-off reaches the melodic note",
         4,
         {{67, 0}, {67, 129}},
         "P0 on 4/60 | P129 off 4/60 on 9/36 | off 9/36 | "},
        {"percussion then melodic",
         4,
         {{67, 129}, {67, 0}},
         "P129 on 9/36 | P0 off 9/36 on 4/60 | off 4/60 | "},
        {"two percussion sounds",
         4,
         {{10, 129}, {10, 131}},
         "P129 on 9/36 | P131 off 9/36 on 9/38 | off 9/38 | "},
        {"a continuation with nothing struck stays silent but is ended",
         6,
         {{1067, 0}, {-1, 0}},
         "| off 6/60 | | "},
        {"a continuation after a start in another row ends the struck note",
         0,
         {{67, 0}, {1066, 0}},
         "P0 on 0/60 | | off 0/60 | "},
        {"values outside the encoding are empty", 0, {{500, 0}, {-7, 0}, {1200, 0}}, "| | | | "},
        {"instruments outside the list are program 0", 0, {{67, 900}}, "P0 on 0/60 | off 0/60 | "},
    };
    for (const Case& c : cases) {
        // `what` names the failing case in the message.
        EXPECT_EQ(RunTrack(c.track, c.cells), c.expected) << c.what;
    }
}

TEST(TrackStepperTest, ResetForgetsInstrumentAndSoundingNote) {
    TrackStepper stepper(0);
    stepper.Reset({});
    stepper.Step(67, 40);
    // After a start, PrevInst holds the instrument that was set up.
    EXPECT_EQ(stepper.PrevInst(), 40);
    stepper.Reset({});
    EXPECT_EQ(stepper.PrevCell(), EmptyCell);
    EXPECT_EQ(stepper.PrevInst(), -1);
    const StepEvents e = stepper.Step(67, 40);
    // Reset put prevInst_ back to -1, so instrument 40 is set up again although it was the last
    // one before the reset.
    EXPECT_EQ(e.Program, 40) << "the first note after a reset always sets up its instrument";
    // Reset also emptied prevCell_ and sounding_, so the first start after it ends nothing.
    EXPECT_FALSE(e.NoteOff);
}

TEST(TrackStepperTest, CarriedPercussionStateAddressesANoteOffWithoutANoteOn) {
    TrackStepper stepper(2);
    // The drum state passed to Reset is used as is. Nothing has been struck, so sounding_ is
    // empty.
    stepper.Reset(DrumState{true, 42});
    stepper.Step(1010, 0);
    // With sounding_ empty, Close takes the address from the carried drum state, which is
    // percussion channel 9 with key 42. It does not use the track's own channel 2.
    const StepEvents e = stepper.Close();
    ASSERT_TRUE(e.NoteOff);
    EXPECT_EQ(*e.NoteOff, (NoteAddress{9, 42}));
}

} // namespace
} // namespace tolvane
