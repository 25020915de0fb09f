/*
 * Checks that choosing an instrument writes it onto the edit track's note cells within the
 * selection. Cells outside the selection, empty cells, other tracks and the note grid must keep
 * their values. A number just outside 0..174 must change nothing.
 */
#include "editing/instrument_choice.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

using testing_notes::InstCells;
using testing_notes::SongWith;

constexpr int Edit = 2;

Song ThreeNotes() {
    // On the edit track a note cut by the selection's start, one inside, one after it; the same
    // steps on another track.
    return SongWith(
        {{Edit, 2, 4, 10, 1}, {Edit, 8, 1, 0, 1}, {Edit, 11, 3, 20, 1}, {Edit + 1, 2, 12, 30, 6}});
}

TEST(InstrumentChoiceTest, GivesTheEditTracksNoteCellsInTheSelectionTheInstrument) {
    Song song = ThreeNotes();
    EditState edit;
    edit.EditTrack = Edit;
    edit.SelStart = 4;
    edit.SelEnd = 11;

    ASSERT_TRUE(ApplyInstrumentChoice(song, edit, 131));

    // With the selection 4..11, steps 4 and 5 of the note on 2..5, the row-0 note at 8 and the
    // start at 11 take 131. Steps 2..3 and 12..13 keep 1, and the empty steps 6..7 and 9..10 keep
    // 0.
    EXPECT_EQ(InstCells(song, Edit, 1, 14),
              (std::vector<int>{0, 1, 1, 131, 131, 0, 0, 131, 0, 0, 131, 1, 1, 0}));
    EXPECT_EQ(InstCells(song, Edit + 1, 2, 13), std::vector<int>(12, 6));
    EXPECT_EQ(song.TrackInst[Edit], 131);
    // Only instruments change; every note cell stays as it was.
    EXPECT_EQ(song.NoteGrid, ThreeNotes().NoteGrid);
}

TEST(InstrumentChoiceTest, WithoutSelectionOnlyTheTrackInstrumentChanges) {
    Song song = ThreeNotes();
    EditState edit;
    edit.EditTrack = Edit;

    ASSERT_TRUE(ApplyInstrumentChoice(song, edit, 40));

    Song expected = ThreeNotes();
    expected.TrackInst[Edit] = 40;
    EXPECT_EQ(song, expected);
}

TEST(InstrumentChoiceTest, NumberOutsideTheListChangesNothing) {
    // -1 and 175 lie one past each end of 0..174. The full selection 0..1000 would otherwise reach
    // every note, so an unchanged song shows the refusal.
    for (const int instrument : {-1, 175}) {
        Song song = ThreeNotes();
        EditState edit;
        edit.EditTrack = Edit;
        edit.SelStart = 0;
        edit.SelEnd = 1000;
        EXPECT_FALSE(ApplyInstrumentChoice(song, edit, instrument));
        EXPECT_EQ(song, ThreeNotes());
    }
}

} // namespace
} // namespace tolvane
