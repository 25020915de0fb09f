/*
 * Replays scripted key presses, releases, Backspace and length choices against StepEntry through
 * StepEntryRun, then compares the song's notes, as NotesOf prints them, and the edit's insertion
 * position with each case's expectation. Before any action runs, StepEntryRun makes track 1 the
 * edit track with instrument 40 and puts in the case's notes, start position and hidden tracks.
 * Key-ups only change the harness's count of held keys, and that count decides whether a key-down
 * starts a chord.
 */
#include "editing/step_entry.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::NotesOf;
using testing_notes::PutNote;
using Notes = std::vector<std::string>;

constexpr int Inst = 40; // the edit track's instrument

// One action of the user: a key down ("d60"), a key up ("u60"), Backspace ("bs") or a length
// chosen ("len2").
struct EntryCase {
    const char* name;
    std::vector<std::string> actions;
    Notes notes;   // afterwards, as NotesOf writes them (row = 127 - key)
    int insertPos; // afterwards
    std::vector<testing_notes::Note> before = {};
    int startPos = 0;
    std::vector<int> hidden = {};
};

class StepEntryRun {
public:
    explicit StepEntryRun(const EntryCase& c) {
        for (const auto& note : c.before) {
            PutNote(song, note);
        }
        // The edit track's instrument is what every written note carries, so each expected note
        // ends in i40.
        song.TrackInst[1] = Inst;
        edit.EditTrack = 1;
        edit.InsertPos = c.startPos;
        for (const int t : c.hidden) {
            edit.SetHidden(t, true);
        }
    }
    // "bs" is matched first and "len" by prefix, so only a key-down reaches the 'd' test and
    // anything else counts as a key-up; a key-down is a chord start exactly when no other key is
    // held.
    void Do(const std::string& action) {
        if (action == "bs") {
            entry.Back(song, edit);
        } else if (action.rfind("len", 0) == 0) {
            entry.SetLength(std::stoi(action.substr(3)));
        } else if (action[0] == 'd') {
            entry.Play(song, edit, std::stoi(action.substr(1)), held == 0);
            ++held;
        } else {
            // StepEntry is never told of a key-up; a release only lets a later key-down start a
            // new chord.
            --held;
        }
    }
    Song song;
    EditState edit;
    StepEntry entry;
    int held = 0;
};

TEST(StepEntryTest, KeysWriteNotesAtTheInsertionPositionAndMoveItOn) {
    // Rows are 127 minus the key, so key 60 lands on row 67. In the chord case track 2 is hidden
    // and track 3 is busy at step 0, so keys 64, 67 and 71 go to tracks 4, 5 and 6, and the whole
    // chord moves the position by one step. Starting at 998 with length 4, the note stops at step
    // 1000 and the position stays there. In the overwrite case the old note on track 1 keeps only
    // steps 1-2.
    const EntryCase cases[] = {
        {"z x c v: one-step notes",
         {"d60", "u60", "d62", "u62", "d64", "u64", "d65", "u65"},
         {"t1 0-0 r67 i40", "t1 1-1 r65 i40", "t1 2-2 r63 i40", "t1 3-3 r62 i40"},
         4},
        {"lengths 2 then 8 from step 10",
         {"len2", "d60", "u60", "len8", "d72", "u72", "len3", "d48", "u48"},
         {"t1 10-11 r67 i40", "t1 12-19 r55 i40", "t1 20-27 r79 i40"},
         28,
         {},
         10},
        {"a note overwrites the edit track and cuts an old note's tail",
         {"d60", "u60"},
         {"t1 0-0 r67 i40", "t1 1-2 r10 i3"},
         1,
         {{1, 0, 3, 10, 3}}},
        {"a chord goes to the next free visible tracks, in order",
         {"d60", "d64", "d67", "d71", "u60", "u64", "u67", "u71", "d62", "u62"},
         {"t1 0-0 r67 i40", "t1 1-1 r65 i40", "t3 0-1 r1 i9", "t4 0-0 r63 i40", "t5 0-0 r60 i40",
          "t5 3-5 r0 i9", "t6 0-0 r56 i40"},
         2,
         {{3, 0, 2, 1, 9}, {5, 3, 3, 0, 9}},
         0,
         {2}},
        {"a chord wraps round to the tracks before the edit track; a ninth key is dropped",
         {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"},
         {"t0 0-0 r119 i40", "t1 0-0 r126 i40", "t2 0-0 r125 i40", "t3 0-0 r124 i40",
          "t4 0-0 r123 i40", "t5 0-0 r122 i40", "t6 0-0 r121 i40", "t7 0-0 r120 i40"},
         1},
        {"the last step holds the note and the position",
         {"len4", "d60", "u60"},
         {"t1 998-1000 r67 i40"},
         1000,
         {},
         998},
    };
    for (const EntryCase& c : cases) {
        StepEntryRun run(c);
        for (const std::string& action : c.actions) {
            run.Do(action);
        }
        EXPECT_EQ(NotesOf(run.song), c.notes) << c.name;
        EXPECT_EQ(run.edit.InsertPos, c.insertPos) << c.name;
    }
}

TEST(StepEntryTest, BackspaceMovesBackOneLengthAndErasesWhatItWrote) {
    // Backspace moves back by the length of what was last written, with a chord counting once, and
    // erases it: after len4 and then len1 it still goes back four steps. From step 6 with nothing
    // written it moves back 1 and then 2, to step 3, leaving the note at 4-5; from step 3 with
    // length 8 it stops at 0.
    const EntryCase cases[] = {
        {"back over the last note", {"d60", "u60", "d62", "u62", "bs"}, {"t1 0-0 r67 i40"}, 1},
        {"back over a chord and then a note of two steps",
         {"len2", "d60", "u60", "d64", "d67", "u64", "u67", "bs", "bs"},
         {},
         0},
        {"the length the chord had, not the one chosen since",
         {"len4", "d60", "u60", "len1", "bs"},
         {},
         0},
        {"without a note written there it only moves back, keeping the notes",
         {"bs", "len2", "bs"},
         {"t1 4-5 r1 i2"},
         3,
         {{1, 4, 2, 1, 2}},
         6},
        {"never before step 0", {"len8", "bs"}, {}, 0, {}, 3},
    };
    for (const EntryCase& c : cases) {
        StepEntryRun run(c);
        for (const std::string& action : c.actions) {
            run.Do(action);
        }
        EXPECT_EQ(NotesOf(run.song), c.notes) << c.name;
        EXPECT_EQ(run.edit.InsertPos, c.insertPos) << c.name;
    }
}

TEST(StepEntryTest, BackspaceLeavesANoteDrawnSinceInPlaceOfWhatItWrote) {
    StepEntryRun run(EntryCase{"", {}, {}, 0});
    run.Do("d60");
    run.Do("u60");
    // Replaces the cell Play wrote at track 1, step 0, so Backspace finds something other than its
    // own note there.
    run.song.NoteGrid[1][0] = StartCell(20);
    run.Do("bs");
    EXPECT_EQ(NotesOf(run.song), (Notes{"t1 0-0 r20 i40"}));
    EXPECT_EQ(run.edit.InsertPos, 0);
}

} // namespace
} // namespace tolvane
