/*
 * Checks that Edit Track Only makes every column and note command behave exactly as if all other
 * tracks were hidden. Each command is run twice on identical starting songs and clipboards. One
 * run has Edit Track Only on; the other has it off with every track but the edit track hidden.
 * Further tests check how a one-track copy pastes, how an all-track clip pastes with Edit Track
 * Only on, and that an octave transpose equals twelve single moves.
 */
#include "editing/column_operations.h"
#include "editing/note_transforms.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::NoteCells;
using testing_notes::SongWith;

// Track 2 acts as the edit track; tracks 0 and 5 are the ones that must be left alone.
constexpr int Edited = 2;

// Notes on three tracks that every command below changes, one of them across the selection's
// edges.
Song ThreeTracks() {
    // The notes read as track, start step, length, row and instrument. Track 0 holds steps 1..3,
    // the edit track holds 2..5, and track 5 holds 4..5 and 9..10, against a selection of 3..5.
    return SongWith({{0, 1, 3, 40, 1}, {Edited, 2, 4, 50, 2}, {5, 4, 2, 60, 3}, {5, 9, 2, 61, 3}});
}

// The clip covers steps 0..2, with a start cell at step 0 on tracks 0, 2 and 5 in rows 70, 72 and
// 75, all with instrument 9.
Clipboard ClipOfThreeTracks() {
    Clipboard clip;
    clip.ClipLastStep = 2;
    for (int t : {0, Edited, 5}) {
        clip.ClipNotes[t][0] = StartCell(70 + t);
        clip.ClipInsts[t][0] = 9;
    }
    return clip;
}

// The selection is 3..5 and the insertion position is 3, so the pastes and Insert Space act at the
// selection's start.
EditState SelectingWithEditTrack(int track, bool editTrackOnly) {
    EditState edit;
    edit.EditTrack = track;
    edit.EditTrackOnly = editTrackOnly;
    edit.SelStart = 3;
    edit.SelEnd = 5;
    edit.InsertPos = 3;
    return edit;
}

struct CommandCase {
    const char* name;
    std::function<void(Song&, EditState&, Clipboard&)> run;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class EditTrackOnlyTest : public testing::TestWithParam<CommandCase> {};

// Acting on the edit track alone is acting as if every other track were hidden.
TEST_P(EditTrackOnlyTest, ActsAsIfEveryOtherTrackWereHidden) {
    Song alone = ThreeTracks();
    EditState onlyEdit = SelectingWithEditTrack(Edited, true);
    Clipboard clipAlone = ClipOfThreeTracks();
    GetParam().run(alone, onlyEdit, clipAlone);

    Song hiding = ThreeTracks();
    EditState othersHidden = SelectingWithEditTrack(Edited, false);
    // Setting every bit and then clearing the edit track's bit gives the same set UntouchedTracks
    // returns when Edit Track Only is on.
    othersHidden.Hidden.set();
    othersHidden.Hidden.reset(Edited);
    Clipboard clipHiding = ClipOfThreeTracks();
    GetParam().run(hiding, othersHidden, clipHiding);

    EXPECT_EQ(alone, hiding);
    // Only the held notes of the two clipboards are compared.
    EXPECT_EQ(clipAlone.ClipNotes, clipHiding.ClipNotes);
    // This guards against a pass in which both runs leave the song untouched and so trivially
    // match.
    EXPECT_NE(alone, ThreeTracks()) << "the command changed nothing to compare";
    const Song before = ThreeTracks();
    // Tracks 0 and 5 have notes inside the selection, so their unchanged grids show that the
    // command skipped them.
    for (int t : {0, 5}) {
        EXPECT_EQ(alone.NoteGrid[t], before.NoteGrid[t]) << "track " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EditTrackOnlyTest,
    testing::Values(
        CommandCase{"Cut", [](Song& s, EditState& e, Clipboard& c) { Cut(s, e, c); }},
        CommandCase{"PasteOverwrite",
                    [](Song& s, EditState& e, Clipboard& c) { PasteOverwrite(s, e, c); }},
        CommandCase{"PasteInsert",
                    [](Song& s, EditState& e, Clipboard& c) { PasteInsert(s, e, c); }},
        CommandCase{"InsertSpace", [](Song& s, EditState& e, Clipboard&) { InsertSpace(s, e); }},
        CommandCase{"Transpose",
                    [](Song& s, EditState& e, Clipboard&) { Transpose(s, e, TransposeUpIndex); }},
        CommandCase{"Flip", [](Song& s, EditState& e, Clipboard&) { FlipNotes(s, e); }},
        CommandCase{"Reverse", [](Song& s, EditState& e, Clipboard&) { ReverseNotes(s, e); }},
        CommandCase{"ReverseToTheSongEnd",
                    [](Song& s, EditState& e, Clipboard&) {
                        // Clearing the selection exercises Reverse's path with no selection, which
                        // must also keep to the edit track.
                        e.ClearSelection();
                        ReverseNotes(s, e);
                    }}),
    [](const testing::TestParamInfo<CommandCase>& p) { return p.param.name; });

TEST(EditTrackOnlyClipboardTest, ACopyOfTheEditTrackPastesOntoTheNextEditTrack) {
    Song song = ThreeTracks();
    EditState edit = SelectingWithEditTrack(Edited, true);
    Clipboard clip;
    ASSERT_TRUE(Copy(song, edit, clip));
    // With Edit Track Only on, Copy records the copied track in OneTrack and holds that track's
    // notes alone.
    EXPECT_EQ(clip.OneTrack, Edited);
    EXPECT_EQ(clip.ClipNotes[0][0], EmptyCell) << "the other tracks are not held";

    for (const bool onlyWhenPasting : {true, false}) {
        Song pasted = song;
        // The edit track is now 7, not the copied track 2. Both settings of Edit Track Only are
        // tried, because a one-track clip is expected to land on the edit track either way.
        EditState paste = SelectingWithEditTrack(7, onlyWhenPasting);
        paste.InsertPos = 20;
        PasteOverwrite(pasted, paste, clip);
        // The copied steps 3..5 lie inside the note on 2..5. Step 3 is a continuation in the
        // source but arrives at step 20 as a start, 50, followed by 1050 at 21 and 22; step 23
        // stays empty.
        EXPECT_EQ(NoteCells(pasted, 7, 20, 23), (std::vector<int>{50, 1050, 1050, -1}))
            << "Edit Track Only when pasting: " << onlyWhenPasting;
        // Tracks 0..6, including the source track 2, must be unchanged by the paste.
        for (int t = 0; t < 7; ++t) {
            EXPECT_EQ(pasted.NoteGrid[t], song.NoteGrid[t]) << "track " << t;
        }
    }
}

TEST(EditTrackOnlyClipboardTest, ACopyOfEveryTrackPastesOnlyTheEditTracksOwn) {
    Song song = ThreeTracks();
    const Clipboard clip = ClipOfThreeTracks();
    EditState edit = SelectingWithEditTrack(5, true);
    edit.InsertPos = 30;
    // With Edit Track Only on and edit track 5, only the clip's track 5 row (70 + 5 = 75) is
    // written; the clip's notes for tracks 0 and 2 are dropped.
    PasteOverwrite(song, edit, clip);
    EXPECT_EQ(NoteCells(song, 5, 30, 30), (std::vector<int>{75}));
    EXPECT_EQ(NoteCells(song, 0, 30, 30), (std::vector<int>{-1}));
    EXPECT_EQ(NoteCells(song, Edited, 30, 30), (std::vector<int>{-1}));
}

struct OctaveCase {
    const char* name;
    int row;
    int index;
};

void PrintTo(const OctaveCase& c, std::ostream* os) {
    *os << c.name;
}

class OctaveTransposeTest : public testing::TestWithParam<OctaveCase> {};

// An octave transpose in one call must equal OctaveSemitones single moves. Rows 5 and 120 sit near
// the ends of the 0..127 range.
TEST_P(OctaveTransposeTest, IsTwelveMovesOfOneRowInOneCall) {
    const OctaveCase& c = GetParam();
    Song once = SongWith({{0, 10, 3, c.row, 4}});
    Song twelveTimes = once;
    // A default EditState means no selection, edit track 0 and Edit Track Only off.
    ASSERT_TRUE(Transpose(once, EditState{}, c.index, OctaveSemitones));
    for (int i = 0; i < OctaveSemitones; ++i) {
        Transpose(twelveTimes, EditState{}, c.index);
    }
    EXPECT_EQ(once, twelveTimes);
    // This checks that the row actually moved, so the equality above is not between two untouched
    // songs.
    EXPECT_NE(once, SongWith({{0, 10, 3, c.row, 4}}));
}

INSTANTIATE_TEST_SUITE_P(Rows, OctaveTransposeTest,
                         testing::Values(OctaveCase{"Up", 60, TransposeUpIndex},
                                         OctaveCase{"Down", 60, TransposeDownIndex},
                                         OctaveCase{"UpWrapsPastTheTop", 5, TransposeUpIndex},
                                         OctaveCase{"DownWrapsPastTheBottom", 120,
                                                    TransposeDownIndex}),
                         [](const testing::TestParamInfo<OctaveCase>& p) { return p.param.name; });

} // namespace
} // namespace tolvane
