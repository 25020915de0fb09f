/*
 * Checks that velocities stay with their notes through clipboard, insertion, transform, erase and
 * draw operations, then tests VelocityAt, ChangeVelocityAt, SetVelocityOfNotes and
 * NotesForVelocity directly. The parametrised test builds a song whose note cells carry their
 * instrument as velocity and applies one operation. It then requires every note cell to still
 * match its instrument and every empty cell to hold 127.
 */
#include "editing/note_velocity.h"

#include "editing/column_operations.h"
#include "editing/note_drawing.h"
#include "editing/note_transforms.h"
#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::Note;
using testing_notes::SongWith;

// Notes whose velocity equals their instrument, so that a velocity can be seen to go wherever the
// instrument of its cell goes.
Song MarkedSong() {
    Song song = SongWith({{0, 2, 5, 10, 40},
                          {0, 7, 3, 12, 41},
                          {1, 0, 2, 20, 90},
                          {1, 5, 8, 21, 91},
                          {2, 4, 1, 30, 7},
                          {3, 3, 6, 40, 100}});
    // Every note cell, start or continuation, gets its instrument number, and all of these lie
    // within 1..127.
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            if (HoldsNote(song.NoteGrid[t][s])) {
                song.VelGrid[t][s] = static_cast<std::uint8_t>(song.InstGrid[t][s]);
            }
        }
    }
    return song;
}

// "" when every note cell carries its instrument as velocity and every empty cell the default.
std::string VelocityMismatch(const Song& song) {
    for (int t = 0; t < TrackCount; ++t) {
        for (int s = 0; s < StepCount; ++s) {
            // Empty cells must hold 127, so an operation that leaves a velocity behind on a
            // cleared step also fails.
            const int expected = HoldsNote(song.NoteGrid[t][s]) ? song.InstGrid[t][s] : 127;
            if (song.VelGrid[t][s] != expected) {
                return "track " + std::to_string(t) + " step " + std::to_string(s) + ": " +
                       std::to_string(song.VelGrid[t][s]) + " instead of " +
                       std::to_string(expected);
            }
        }
    }
    return "";
}

// A named operation that may replace the edit state and use the clipboard; its name labels the
// test case.
struct Operation {
    const char* name;
    std::function<void(Song&, EditState&, Clipboard&)> apply;
};

void PrintTo(const Operation& op, std::ostream* os) {
    *os << op.name;
}

EditState SelectingSteps(int first, int last) {
    EditState edit;
    edit.SelStart = first;
    edit.SelEnd = last;
    return edit;
}

class VelocityFollowsTheNoteTest : public testing::TestWithParam<Operation> {};

TEST_P(VelocityFollowsTheNoteTest, EveryCellKeepsTheVelocityOfItsNote) {
    Song song = MarkedSong();
    EditState edit;
    Clipboard clip;
    // The edit state starts with no selection, and each operation sets what it needs.
    GetParam().apply(song, edit, clip);
    EXPECT_EQ(VelocityMismatch(song), "");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, VelocityFollowsTheNoteTest,
    testing::Values(Operation{"CopyAndPaste",
                              [](Song& song, EditState& edit, Clipboard& clip) {
                                  edit = SelectingSteps(4, 9); // starts inside two notes
                                  ASSERT_TRUE(Copy(song, edit, clip));
                                  // Pasting at 3 puts cells taken from the middle of notes onto
                                  // other notes, and their velocities must follow their
                                  // instruments.
                                  edit.InsertPos = 3;
                                  PasteOverwrite(song, edit, clip);
                              }},
                    Operation{"CutAndPasteInsert",
                              [](Song& song, EditState& edit, Clipboard& clip) {
                                  // Cutting 3..5 cuts into several notes, and the insert paste at
                                  // 1 shifts the cells after it.
                                  edit = SelectingSteps(3, 5);
                                  ASSERT_TRUE(Cut(song, edit, clip));
                                  edit.InsertPos = 1;
                                  PasteInsert(song, edit, clip);
                              }},
                    Operation{"InsertSpaceInsideNotes",
                              [](Song& song, EditState& edit, Clipboard&) {
                                  // Step 4 lies inside track 0's note 2..6 and track 3's note
                                  // 3..8, so the space opens inside them.
                                  edit.InsertPos = 4;
                                  InsertSpace(song, edit);
                              }},
                    Operation{"ReverseSelection",
                              [](Song& song, EditState& edit, Clipboard&) {
                                  edit = SelectingSteps(3, 8);
                                  ReverseNotes(song, edit);
                              }},
                    Operation{"ReverseSong", [](Song& song, EditState& edit,
                                                Clipboard&) { ReverseNotes(song, edit); }},
                    Operation{"FlipSelection",
                              [](Song& song, EditState& edit, Clipboard&) {
                                  edit = SelectingSteps(2, 4);
                                  FlipNotes(song, edit);
                              }},
                    Operation{"Transpose",
                              [](Song& song, EditState& edit, Clipboard&) {
                                  edit = SelectingSteps(6, 9);
                                  Transpose(song, edit, TransposeUpIndex);
                              }},
                    Operation{"Erase",
                              [](Song& song, EditState& edit, Clipboard&) {
                                  // Step 9 lies inside track 1's note 5..12.
                                  edit.EditTrack = 1;
                                  ASSERT_TRUE(EraseNoteAt(song, edit, 9));
                              }},
                    Operation{"DrawOverTheMiddleOfANote",
                              [](Song& song, EditState& edit, Clipboard&) {
                                  edit.EditTrack = 1;
                                  song.TrackInst[1] = 127; // the new note's velocity is the default
                                  // Drawing at steps 7 and 8 lands inside track 1's note 5..12, so
                                  // the cells left on either side must keep velocity 91.
                                  ASSERT_TRUE(DrawNote(song, edit, 7, 8, 60));
                              }}),
    [](const testing::TestParamInfo<Operation>& p) { return p.param.name; });

TEST(NoteVelocityTest, ACutOffTailKeepsTheVelocityOfItsNote) {
    Song song = MarkedSong();
    EditState edit;
    ASSERT_TRUE(DrawNote(song, edit, 3, 4, 70)); // over track 0's note from step 2
    // The tail from step 5 became a note of its own at row 10, and its velocity is still 40, the
    // old note's, while the new note at 3 has 127.
    EXPECT_EQ(song.NoteGrid[0][5], StartCell(10));
    EXPECT_EQ(VelocityAt(song, 0, 5), 40);
    EXPECT_EQ(VelocityAt(song, 0, 3), 127);
}

// The note covers 10..13. Only its start's velocity is set, yet step 13 reads the same 33 through
// the start, and step 14 lies past the note.
TEST(NoteVelocityTest, VelocityAtAnyCellIsThatOfTheStart) {
    Song song = SongWith({{2, 10, 4, 60, 0}});
    song.VelGrid[2][10] = 33;
    EXPECT_EQ(VelocityAt(song, 2, 10), 33);
    EXPECT_EQ(VelocityAt(song, 2, 13), 33);
    EXPECT_EQ(VelocityAt(song, 2, 14), std::nullopt);
    EXPECT_EQ(VelocityAt(song, 9, 10), std::nullopt);
    EXPECT_EQ(VelocityAt(song, 2, -1), std::nullopt);
}

TEST(NoteVelocityTest, ChangeVelocityAtWritesTheWholeNoteHeldTo1To127) {
    Song song = SongWith({{0, 10, 3, 60, 0}, {1, 10, 3, 60, 0}});
    EditState edit;
    struct Case {
        int delta;
        int expected;
        bool changed;
    };
    // Track 0's note 10..12 starts at 127, and each case changes it from the last: -8 gives 119,
    // -200 clamps to 1, and -1 at 1 returns false. Then +1 gives 2, +300 clamps to 127, and +8 at
    // 127 returns false.
    for (const Case& c : {Case{-8, 119, true}, Case{-200, 1, true}, Case{-1, 1, false},
                          Case{1, 2, true}, Case{300, 127, true}, Case{8, 127, false}}) {
        EXPECT_EQ(ChangeVelocityAt(song, edit, 11, c.delta), c.changed) << c.delta;
        for (int s = 10; s <= 12; ++s) {
            EXPECT_EQ(song.VelGrid[0][s], c.expected) << c.delta << " at " << s;
        }
    }
    EXPECT_EQ(VelocityAt(song, 1, 10), 127); // only the edit track
    // Step 13 is past the note, so no velocity changes.
    EXPECT_FALSE(ChangeVelocityAt(song, edit, 13, 5));
}

TEST(NoteVelocityTest, SetVelocityActsOnTheEditTracksNotesStartingInTheSelection) {
    // Selection 2..10 holds one start on track 0, at step 5, whose note 5..8 gets 50; the note
    // from 0 starts before it, and track 1 is not the edit track. Without a selection all three
    // starts count, the first at step 0 with 127, and velocity 0 is raised to 1.
    Song song = SongWith({{0, 0, 4, 60, 0}, {0, 5, 4, 61, 0}, {0, 20, 1, 62, 0}, {1, 5, 1, 60, 0}});
    song.VelGrid[0][5] = 77;
    EditState edit = SelectingSteps(2, 10);
    EXPECT_EQ(NotesForVelocity(song, edit).Notes, 1);
    EXPECT_EQ(NotesForVelocity(song, edit).FirstVelocity, 77);
    EXPECT_EQ(SetVelocityOfNotes(song, edit, 50), 1);
    EXPECT_EQ(VelocityAt(song, 0, 0), 127); // starts before the selection
    EXPECT_EQ(song.VelGrid[0][8], 50);      // the whole note, also past the selection's end
    EXPECT_EQ(VelocityAt(song, 1, 5), 127);

    edit.ClearSelection();
    EXPECT_EQ(NotesForVelocity(song, edit).Notes, 3);
    EXPECT_EQ(NotesForVelocity(song, edit).FirstVelocity, 127);
    EXPECT_EQ(SetVelocityOfNotes(song, edit, 0), 3);
    EXPECT_EQ(VelocityAt(song, 0, 0), 1);
    EXPECT_EQ(VelocityAt(song, 0, 20), 1);
}

} // namespace
} // namespace tolvane
