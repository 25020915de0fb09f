/*
 * Plays scripted note-ons and note-offs into a TakeRecording, ends the take, and compares the
 * song's notes with each case's. Every case starts from the same song: edit track 2 with
 * instrument 50, track 4 visible and busy through step 4, and track 6 hidden. The busy note is
 * added to the expected notes and both lists are sorted, so the order NotesOf gives does not
 * matter.
 */
#include "editing/take_recording.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::NotesOf;
using Notes = std::vector<std::string>;

// A key's note-on or note-off at a step: {key, step, down}.
struct Played {
    int key;
    int step;
    bool down;
};

struct TakeCase {
    const char* name;
    std::vector<Played> played;
    int endStep; // where the take ends
    Notes notes;
};

TEST(TakeRecordingTest, NotesAreWrittenFromTheirNoteOnsStepToTheirNoteOffsStep) {
    // In the chord case key 64 fits on track 3 over steps 1-2, but key 67, held over steps 1-3,
    // finds track 3 taken and track 4 busy, so it lands on track 5. Keys still held when the take
    // ends at step 12 stop at step 11.
    const TakeCase cases[] = {
        {"a note of three steps", {{60, 4, true}, {60, 7, false}}, 20, {"t2 4-6 r67 i50"}},
        {"a note-off on its note-on's step holds one step",
         {{60, 4, true}, {60, 4, false}},
         20,
         {"t2 4-4 r67 i50"}},
        {"a loop that went back gives one step",
         {{60, 30, true}, {60, 2, false}},
         40,
         {"t2 30-30 r67 i50"}},
        {"a chord: the first key on the edit track, the others on free visible tracks",
         {{60, 0, true},
          {64, 1, true},
          {67, 1, true},
          {64, 3, false},
          {60, 4, false},
          {67, 4, false}},
         20,
         {"t2 0-3 r67 i50", "t3 1-2 r63 i50", "t5 1-3 r60 i50"}},
        {"keys held at the end of the take end there",
         {{60, 8, true}, {62, 9, true}},
         12,
         {"t2 8-11 r67 i50", "t3 9-11 r65 i50"}},
        {"a new chord after every key was let go goes to the edit track again",
         {{60, 0, true}, {60, 2, false}, {62, 2, true}, {62, 3, false}},
         20,
         {"t2 0-1 r67 i50", "t2 2-2 r65 i50"}},
    };
    for (const TakeCase& c : cases) {
        Song song;
        song.TrackInst[2] = 50;
        testing_notes::PutNote(song, {4, 0, 5, 100, 1}); // busy through step 4
        EditState edit;
        edit.EditTrack = 2;
        edit.SetHidden(4, false);
        edit.SetHidden(6, true);
        TakeRecording take;
        int held = 0;
        for (const Played& p : c.played) {
            if (p.down) {
                // held++ == 0 marks a key as a chord start only when no other key is down.
                take.KeyDown(p.key, p.step, held++ == 0);
            } else {
                --held;
                take.KeyUp(song, edit, p.key, p.step);
            }
        }
        take.End(song, edit, c.endStep);
        // End must leave no key open.
        EXPECT_FALSE(take.Holding()) << c.name;
        Notes expected = c.notes;
        expected.push_back("t4 0-4 r100 i1");
        std::sort(expected.begin(), expected.end());
        Notes notes = NotesOf(song);
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, expected) << c.name;
    }
}

} // namespace
} // namespace tolvane
