/*
 * Tests Transpose, FlipNotes and ReverseNotes on songs built with SongWith, whose tuples read as
 * track, first step, length, row and instrument by the cells the tests expect. In the expected
 * values an empty cell is -1, a start holds its row, and a continuation holds 1000 plus its row.
 * Each transform is checked cell by cell: over selections that cut notes at either edge, without a
 * selection, on hidden tracks, and by being applied twice.
 */
#include "editing/note_transforms.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::InstCells;
using testing_notes::Note;
using testing_notes::NoteCells;
using testing_notes::SongWith;

constexpr int HiddenTrack = 5;
// This TrackSet has only bit 5 set and is used as the Hidden set, to check that a hidden track
// keeps its cells.
const TrackSet HideTrack5{1u << HiddenTrack};

// Selects steps first..last; the transforms leave the tracks marked in `hidden` alone.
EditState WithSelection(int first, int last, TrackSet hidden = {}) {
    EditState edit;
    edit.SelStart = first;
    edit.SelEnd = last;
    edit.Hidden = hidden;
    return edit;
}

struct TransposeCase {
    const char* name;
    Cell before;
    int index;
    Cell after;
};

void PrintTo(const TransposeCase& c, std::ostream* os) {
    *os << c.name;
}

class TransposeTest : public testing::TestWithParam<TransposeCase> {};

TEST_P(TransposeTest, MovesOneRowAndWraps) {
    const TransposeCase& c = GetParam();
    Song song;
    // The same cell sits on a visible and a hidden track, and only the visible one may change.
    song.NoteGrid[0][500] = c.before;
    song.NoteGrid[HiddenTrack][500] = c.before;
    EditState edit;
    edit.Hidden = HideTrack5;

    ASSERT_TRUE(Transpose(song, edit, c.index));

    EXPECT_EQ(song.NoteGrid[0][500], c.after);
    EXPECT_EQ(song.NoteGrid[HiddenTrack][500], c.before);
}

// Up lowers the row and down raises it, wrapping between 127 and 0. A continuation keeps its 1000
// offset, and 500, outside the encoding, is left unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransposeTest,
    testing::Values(TransposeCase{"StartUp", 60, TransposeUpIndex, 59},
                    TransposeCase{"StartDown", 60, TransposeDownIndex, 61},
                    TransposeCase{"RowZeroUpWrapsTo127", 0, TransposeUpIndex, 127},
                    TransposeCase{"Row127DownWrapsTo0", 127, TransposeDownIndex, 0},
                    TransposeCase{"ContinuationUp", 1060, TransposeUpIndex, 1059},
                    TransposeCase{"ContinuationRowZeroUpWrapsTo1127", 1000, TransposeUpIndex, 1127},
                    TransposeCase{"Continuation127DownWrapsTo1000", 1127, TransposeDownIndex, 1000},
                    TransposeCase{"EmptyStaysEmpty", -1, TransposeUpIndex, -1},
                    TransposeCase{"ValueOutsideTheEncodingStays", 500, TransposeDownIndex, 500}),
    [](const testing::TestParamInfo<TransposeCase>& p) { return p.param.name; });

// Cells at steps 0 and 1000 on two tracks both move, so the default range reaches step 1000.
TEST(TransposeTest, WithoutSelectionCoversEveryStep) {
    Song song = SongWith({{0, 0, 1, 10, 0}, {7, 1000, 1, 20, 0}});
    ASSERT_TRUE(Transpose(song, EditState{}, TransposeUpIndex));
    EXPECT_EQ(song.NoteGrid[0][0], 9);
    EXPECT_EQ(song.NoteGrid[7][1000], 19);
}

// The note covers steps 2..7 at row 10. Only steps 4 and 5 move to row 11, both as continuations,
// and step 6 stays a continuation at row 10 because Transpose repairs nothing. Instruments are
// untouched.
TEST(TransposeTest, SelectionChangesOnlyCellsInsideAndRepairsNothing) {
    Song song = SongWith({{0, 2, 6, 10, 3}});
    ASSERT_TRUE(Transpose(song, WithSelection(4, 5), TransposeDownIndex));
    EXPECT_EQ(NoteCells(song, 0, 2, 7), (std::vector<int>{10, 1010, 1011, 1011, 1010, 1010}));
    EXPECT_EQ(InstCells(song, 0, 2, 7), (std::vector<int>{3, 3, 3, 3, 3, 3}));
}

// Index 2 is neither direction, so Transpose returns false before touching the song.
TEST(TransposeTest, UnknownIndexChangesNothing) {
    Song song = SongWith({{0, 2, 6, 10, 3}});
    EXPECT_FALSE(Transpose(song, EditState{}, 2));
    EXPECT_EQ(song, SongWith({{0, 2, 6, 10, 3}}));
}

struct FlipCase {
    const char* name;
    Cell before;
    Cell after;
};

void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << c.name;
}

class FlipValueTest : public testing::TestWithParam<FlipCase> {};

// With no selection the whole grid is flipped, so step 7 is inside it; 60 maps to 127 - 60 = 67.
TEST_P(FlipValueTest, MirrorsTheRowAndKeepsTheClass) {
    const FlipCase& c = GetParam();
    Song song;
    song.NoteGrid[1][7] = c.before;
    FlipNotes(song, EditState{});
    EXPECT_EQ(song.NoteGrid[1][7], c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlipValueTest,
                         testing::Values(FlipCase{"Start", 60, 67}, FlipCase{"RowZero", 0, 127},
                                         FlipCase{"Continuation", 1060, 1067},
                                         FlipCase{"ContinuationRowZero", 1000, 1127},
                                         FlipCase{"Empty", -1, -1}),
                         [](const testing::TestParamInfo<FlipCase>& p) { return p.param.name; });

// The note spans 2..9 at row 10. Steps 2..5 flip to row 117. Step 6 was a continuation and is
// repaired into a start, so 6..9 become a separate note at row 10. The hidden track's copy stays
// as it was.
TEST(FlipTest, SelectionSplitsOffTheUnflippedTailAndLeavesHiddenTracks) {
    Song song = SongWith({{0, 2, 8, 10, 3}, {HiddenTrack, 2, 8, 10, 3}});
    FlipNotes(song, WithSelection(0, 5, HideTrack5));
    EXPECT_EQ(NoteCells(song, 0, 1, 10),
              (std::vector<int>{-1, 117, 1117, 1117, 1117, 10, 1010, 1010, 1010, -1}));
    EXPECT_EQ(NoteCells(song, HiddenTrack, 2, 3), (std::vector<int>{10, 1010}));
}

// All notes lie within 0..9, so no repair touches step 10, and two flips (r to 127 - r and back)
// restore the song exactly.
TEST(FlipTest, TwiceRestoresTheRange) {
    const Song before = SongWith({{0, 2, 8, 10, 3}, {1, 4, 2, 0, 1}, {2, 6, 4, 127, 2}});
    Song song = before;
    const EditState edit = WithSelection(0, 9);
    FlipNotes(song, edit);
    ASSERT_NE(song, before);
    FlipNotes(song, edit);
    EXPECT_EQ(song, before);
}

// Notes 0..2 (row 10, instrument 5) and 3..4 (row 20, instrument 7) reverse over 0..4, the range
// ending at the last note. The two-step note now starts at 0 and the three-step one at 2, with
// their instruments; step 5 stays empty.
TEST(ReverseTest, TouchingNotesOfThreeAndTwoStepsSwapPlaces) {
    Song song = SongWith({{0, 0, 3, 10, 5}, {0, 3, 2, 20, 7}});
    ReverseNotes(song, EditState{});
    EXPECT_EQ(NoteCells(song, 0, 0, 5), (std::vector<int>{20, 1020, 10, 1010, 1010, -1}));
    EXPECT_EQ(InstCells(song, 0, 0, 5), (std::vector<int>{7, 7, 5, 5, 5, 0}));
}

// The note spans 2..6 and the selection 4..8. Its cells at 4..6 mirror to 6..8, with the cell from
// 6 becoming their start, while steps 2..3 keep the head as a note of its own. Steps 4 and 5 take
// the empty cells from 8 and 7.
TEST(ReverseTest, SelectionStartingInsideANoteLeavesNoContinuationAtItsFirstStep) {
    Song song = SongWith({{0, 2, 5, 10, 5}});
    ReverseNotes(song, WithSelection(4, 8));
    EXPECT_EQ(NoteCells(song, 0, 1, 9),
              (std::vector<int>{-1, 10, 1010, -1, -1, 10, 1010, 1010, -1}));
    EXPECT_EQ(InstCells(song, 0, 2, 8), (std::vector<int>{5, 5, 0, 0, 5, 5, 5}));
}

// Note 3..9, selection 2..5: cells 3..5 mirror to 2..4 with the cell from 5 as the start, and step
// 5 takes the empty step 2. The repair then turns step 6 into the start of the remaining 6..9.
TEST(ReverseTest, NoteRunningPastTheSelectionKeepsItsTailAsANote) {
    Song song = SongWith({{0, 3, 7, 10, 5}});
    ReverseNotes(song, WithSelection(2, 5));
    EXPECT_EQ(NoteCells(song, 0, 2, 10),
              (std::vector<int>{10, 1010, 1010, -1, 10, 1010, 1010, 1010, -1}));
}

// Note 1..9, selection 3..6: every selected cell is a continuation, yet step 3 becomes a start and
// step 7 is repaired into one, leaving notes 1..2, 3..6 and 7..9.
TEST(ReverseTest, NoteCoveringTheWholeRangeIsSplitInThree) {
    Song song = SongWith({{0, 1, 9, 10, 5}});
    ReverseNotes(song, WithSelection(3, 6));
    EXPECT_EQ(NoteCells(song, 0, 1, 9),
              (std::vector<int>{10, 1010, 10, 1010, 1010, 1010, 10, 1010, 1010}));
}

// An empty song gives an empty range and an early return. Whole-song equality, including the lone
// instrument cell, shows nothing is rewritten.
TEST(ReverseTest, WithoutSelectionOnAnEmptySongChangesNothing) {
    Song song;
    song.InstGrid[0][0] = 3;
    const Song before = song;
    ReverseNotes(song, EditState{});
    EXPECT_EQ(song, before);
}

// The hidden track's note at 50 is not counted, so the range is 0..3: track 0's note moves from 0
// to 3 and track 1's from 3 to 0.
TEST(ReverseTest, WithoutSelectionEndsAtTheLastNoteOfVisibleTracks) {
    Song song = SongWith({{0, 0, 1, 10, 1}, {1, 3, 1, 20, 2}, {HiddenTrack, 50, 1, 30, 3}});
    EditState edit;
    edit.Hidden = HideTrack5;
    ReverseNotes(song, edit);
    EXPECT_EQ(NoteCells(song, 0, 0, 4), (std::vector<int>{-1, -1, -1, 10, -1}));
    EXPECT_EQ(NoteCells(song, 1, 0, 4), (std::vector<int>{20, -1, -1, -1, -1}));
    EXPECT_EQ(song.NoteGrid[HiddenTrack][50], 30);
}

// Each note lies wholly inside 10..30 or wholly outside it, and the one at 31 already starts a
// note. So the repair changes nothing, and two reversals restore the song.
TEST(ReverseTest, TwiceRestoresARangeWhoseNotesLieInside) {
    const Song before = SongWith({{0, 10, 3, 10, 5},
                                  {0, 13, 2, 20, 7},
                                  {0, 20, 1, 0, 9},
                                  {1, 12, 8, 127, 2},
                                  {2, 30, 1, 3, 3},
                                  {HiddenTrack, 9, 4, 40, 4},
                                  {3, 2, 3, 50, 1},
                                  {3, 31, 5, 50, 1}});
    Song song = before;
    const EditState edit = WithSelection(10, 30, HideTrack5);
    ReverseNotes(song, edit);
    ASSERT_NE(song, before);
    EXPECT_EQ(song.NoteGrid[HiddenTrack][9], 40);
    ReverseNotes(song, edit);
    EXPECT_EQ(song, before);
}

// The note 998..1000 mirrors to 990..992 with the cell from 1000 as its start, and its old cells
// become empty.
TEST(ReverseTest, SelectionEndingAt1000) {
    Song song = SongWith({{0, 998, 3, 10, 5}});
    ReverseNotes(song, WithSelection(990, 1000));
    EXPECT_EQ(NoteCells(song, 0, 989, 993), (std::vector<int>{-1, 10, 1010, 1010, -1}));
    EXPECT_EQ(NoteCells(song, 0, 998, 1000), (std::vector<int>{-1, -1, -1}));
}

} // namespace
} // namespace tolvane
