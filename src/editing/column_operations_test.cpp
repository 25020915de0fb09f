/*
 * Checks the column commands on songs built from notes given as track, first step, length, row and
 * instrument. Results are read back as note cells, where a start is its row, a continuation 1000 +
 * row and an empty cell -1. Hidden track 3 appears in most tests to show that untouched tracks are
 * neither copied, shifted nor cleared. Several cases sit at step 1000, the grid's last, where
 * shifts lose data and gaps are cut short; OpenSpace's end-of-grid cases run as one parameterised
 * test named per case.
 */
#include "editing/column_operations.h"

#include "test_support/note_fixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

using testing_notes::InstCells;
using testing_notes::Note;
using testing_notes::NoteCells;
using testing_notes::SongWith;

// Reads one track's clipboard note cells from first to last, both included.
std::vector<int> ClipCells(const Clipboard& clip, int track, int first, int last) {
    std::vector<int> cells;
    for (int s = first; s <= last; ++s) {
        cells.push_back(clip.ClipNotes[track][s]);
    }
    return cells;
}

// Track 0 is made the edit track; passing -1 as last leaves a selection with only a start.
EditState Selecting(int first, int last, TrackSet hidden = {}) {
    EditState edit;
    edit.SelStart = first;
    edit.SelEnd = last;
    edit.Hidden = hidden;
    edit.EditTrack = 0;
    return edit;
}

EditState InsertingAt(int step, TrackSet hidden = {}) {
    EditState edit;
    edit.InsertPos = step;
    edit.Hidden = hidden;
    return edit;
}

// A clipboard holding `length` steps in which track 0 has one note in `row` from step 0.
Clipboard ClipWithNote(int length, int noteLength, int row, int instrument) {
    Clipboard clip;
    clip.ClipLastStep = length - 1;
    for (int i = 0; i < noteLength; ++i) {
        // The first cell is a start and the rest continuations, each with the given instrument, so
        // ClipWithNote(2, 2, 20, 8) holds 20 then 1020.
        clip.ClipNotes[0][i] = i == 0 ? StartCell(row) : ContinuationCell(row);
        clip.ClipInsts[0][i] = static_cast<Cell>(instrument);
    }
    return clip;
}

constexpr int HiddenTrack = 3;
// Bit 3 set: the hidden track of these tests.
const TrackSet HideTrack3{1u << HiddenTrack};

// Track 0's note covers steps 2 to 6, so selecting 4 to 8 copies a continuation first, and the
// copy holds it as a start of row 10 with instrument 9. ClipLastStep is 8 - 4 = 4, and track 1's
// note at 5..6 lands at clipboard steps 1..2. Hidden track 3 stays empty and the song is
// unchanged.
TEST(CopyTest, SelectionStartingOnAContinuationIsHeldAsANote) {
    const Song song = SongWith({{0, 2, 5, 10, 9}, {1, 5, 2, 20, 4}, {HiddenTrack, 4, 3, 30, 1}});
    EditState edit = Selecting(4, 8, HideTrack3);
    Clipboard clip;

    ASSERT_TRUE(Copy(song, edit, clip));

    EXPECT_EQ(clip.ClipLastStep, 4);
    EXPECT_EQ(ClipCells(clip, 0, 0, 5), (std::vector<int>{10, 1010, 1010, -1, -1, -1}));
    EXPECT_EQ(clip.ClipInsts[0][0], 9);
    EXPECT_EQ(ClipCells(clip, 1, 0, 4), (std::vector<int>{-1, 20, 1020, -1, -1}));
    EXPECT_EQ(ClipCells(clip, HiddenTrack, 0, 4), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_EQ(song, SongWith({{0, 2, 5, 10, 9}, {1, 5, 2, 20, 4}, {HiddenTrack, 4, 3, 30, 1}}));
}

// A ten-step clipboard is replaced by a two-step copy, leaving nothing of the old note beyond it.
TEST(CopyTest, EmptiesTheClipboardFirst) {
    const Song song = SongWith({{0, 0, 1, 10, 9}});
    Clipboard clip = ClipWithNote(10, 10, 50, 3);
    EditState edit = Selecting(0, 1);
    ASSERT_TRUE(Copy(song, edit, clip));
    EXPECT_EQ(clip.ClipLastStep, 1);
    EXPECT_EQ(ClipCells(clip, 0, 0, 9), (std::vector<int>{10, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(clip.ClipInsts[0][5], 0);
}

// An unset selection and one with only a start both make Copy and Cut return false, leaving
// clipboard, song and selection as they were.
TEST(CopyTest, WithoutACompleteSelectionNothingChanges) {
    const Song song = SongWith({{0, 2, 5, 10, 9}});
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{{-1, -1}, {4, -1}}) {
        EditState edit = Selecting(first, last);
        const EditState before = edit;
        Clipboard clip;
        EXPECT_FALSE(Copy(song, edit, clip));
        Song cutSong = song;
        EXPECT_FALSE(Cut(cutSong, edit, clip));
        EXPECT_EQ(clip, Clipboard{});
        EXPECT_EQ(cutSong, song);
        EXPECT_EQ(edit.SelStart, before.SelStart);
        EXPECT_EQ(edit.SelEnd, before.SelEnd);
    }
}

// Cutting steps 10 to 11 pulls steps 12 and 13 of the note at 8..13 left, so step 10 becomes a
// start of row 5 with instrument 2 and the note ends at 11. The note at step 1000 moves to 998,
// the freed steps 999 and 1000 are emptied, and hidden track 3's note stays at step 12.
TEST(CutTest, ClosesTheGapOnVisibleTracksAndRepairsTheSeam) {
    Song song = SongWith({{0, 8, 6, 5, 2}, {HiddenTrack, 12, 1, 30, 1}, {0, 1000, 1, 70, 6}});
    EditState edit = Selecting(10, 11, HideTrack3);
    Clipboard clip;

    ASSERT_TRUE(Cut(song, edit, clip));

    EXPECT_EQ(clip.ClipLastStep, 1);
    EXPECT_EQ(ClipCells(clip, 0, 0, 1), (std::vector<int>{5, 1005}));
    EXPECT_EQ(NoteCells(song, 0, 8, 13), (std::vector<int>{5, 1005, 5, 1005, -1, -1}));
    EXPECT_EQ(InstCells(song, 0, 8, 12), (std::vector<int>{2, 2, 2, 2, 0}));
    EXPECT_EQ(NoteCells(song, 0, 997, 1000), (std::vector<int>{-1, 70, -1, -1}));
    EXPECT_EQ(song.InstGrid[0][998], 6);
    EXPECT_EQ(NoteCells(song, HiddenTrack, 11, 13), (std::vector<int>{-1, 30, -1}));
    EXPECT_FALSE(edit.HasSelection());
}

// A six-step cut ending at step 1000 leaves nothing to move: steps 995 to 1000 are emptied on
// visible tracks and track 0's note now ends at 994. In the copy, track 0's first cell becomes a
// start, and track 1's note, beginning at 996, lands at clipboard step 1.
TEST(CutTest, SelectionEndingAtStep1000EmptiesItAndMovesNothing) {
    Song song = SongWith({{0, 990, 11, 5, 2}, {1, 996, 5, 6, 2}, {HiddenTrack, 995, 6, 30, 1}});
    EditState edit = Selecting(995, 1000, HideTrack3);
    Clipboard clip;

    ASSERT_TRUE(Cut(song, edit, clip));

    EXPECT_EQ(clip.ClipLastStep, 5);
    EXPECT_EQ(ClipCells(clip, 0, 0, 5), (std::vector<int>{5, 1005, 1005, 1005, 1005, 1005}));
    EXPECT_EQ(ClipCells(clip, 1, 0, 5), (std::vector<int>{-1, 6, 1006, 1006, 1006, 1006}));
    EXPECT_EQ(NoteCells(song, 0, 993, 1000),
              (std::vector<int>{1005, 1005, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(NoteCells(song, 1, 995, 1000), (std::vector<int>{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(NoteCells(song, HiddenTrack, 995, 996), (std::vector<int>{30, 1030}));
    EXPECT_EQ(song.InstGrid[0][1000], 0);
}

// Cutting all 1001 steps leaves an empty song.
TEST(CutTest, WholeGrid) {
    Song song = SongWith({{0, 0, 1001, 5, 2}});
    EditState edit = Selecting(0, 1000);
    Clipboard clip;
    ASSERT_TRUE(Cut(song, edit, clip));
    EXPECT_EQ(clip.ClipLastStep, 1000);
    EXPECT_EQ(song, Song{});
}

// Two steps pasted at 9 overwrite steps 9 and 10. Step 11, a continuation of the note begun at 10,
// becomes a start of row 30 keeping instrument 4, and hidden track 3 keeps its note at 9.
TEST(PasteTest, OverwriteEndingInsideANoteSplitsIt) {
    Song song = SongWith({{0, 10, 6, 30, 4}, {HiddenTrack, 9, 2, 50, 1}});
    const Clipboard clip = ClipWithNote(2, 2, 20, 8);

    PasteOverwrite(song, InsertingAt(9, HideTrack3), clip);

    EXPECT_EQ(NoteCells(song, 0, 8, 16),
              (std::vector<int>{-1, 20, 1020, 30, 1030, 1030, 1030, 1030, -1}));
    EXPECT_EQ(InstCells(song, 0, 9, 11), (std::vector<int>{8, 8, 4}));
    EXPECT_EQ(NoteCells(song, HiddenTrack, 9, 10), (std::vector<int>{50, 1050}));
}

// A six-step paste at 998 writes only steps 998 to 1000. Track 1 takes the clipboard's empty cells
// there, ending its note at 997, and track 2's first steps stay empty.
TEST(PasteTest, OverwritePastStep1000WritesUpTo1000Only) {
    Song song = SongWith({{1, 990, 11, 3, 3}});
    const Clipboard clip = ClipWithNote(6, 6, 20, 8);

    PasteOverwrite(song, InsertingAt(998), clip);

    EXPECT_EQ(NoteCells(song, 0, 997, 1000), (std::vector<int>{-1, 20, 1020, 1020}));
    EXPECT_EQ(NoteCells(song, 1, 997, 1000), (std::vector<int>{1003, -1, -1, -1}));
    EXPECT_EQ(NoteCells(song, 2, 0, 5), (std::vector<int>{-1, -1, -1, -1, -1, -1}));
}

// Clipboard{} holds one empty step, so the paste empties step 5 on visible tracks. The repair then
// restarts track 0's note at step 6 with instrument 4, and the hidden track keeps its note.
TEST(PasteTest, BeforeAnyCopyEmptiesTheStepOnVisibleTracks) {
    Song song = SongWith({{0, 4, 3, 30, 4}, {HiddenTrack, 5, 1, 50, 1}});
    PasteOverwrite(song, InsertingAt(5, HideTrack3), Clipboard{});
    EXPECT_EQ(NoteCells(song, 0, 4, 7), (std::vector<int>{30, -1, 30, -1}));
    EXPECT_EQ(song.InstGrid[0][6], 4);
    EXPECT_EQ(song.NoteGrid[HiddenTrack][5], 50);
}

// Inserting the default clipboard opens one step at 5. The note of 4..6 keeps step 4, step 5 is
// empty, and the rest moves to 6..7 as a new note.
TEST(PasteTest, InsertBeforeAnyCopyInsertsOneEmptyStep) {
    Song song = SongWith({{0, 4, 3, 30, 4}});
    PasteInsert(song, InsertingAt(5), Clipboard{});
    EXPECT_EQ(NoteCells(song, 0, 4, 8), (std::vector<int>{30, -1, 30, 1030, -1}));
}

TEST(PasteTest, InsertShiftsVisibleTracksAndLeavesHiddenOnes) {
    Song song = SongWith({{0, 5, 3, 30, 4}, {HiddenTrack, 5, 2, 50, 1}, {1, 999, 2, 7, 7}});
    const Clipboard clip = ClipWithNote(2, 2, 20, 8);

    PasteInsert(song, InsertingAt(5, HideTrack3), clip);

    EXPECT_EQ(NoteCells(song, 0, 4, 10), (std::vector<int>{-1, 20, 1020, 30, 1030, 1030, -1}));
    EXPECT_EQ(InstCells(song, 0, 5, 9), (std::vector<int>{8, 8, 4, 4, 4}));
    EXPECT_EQ(NoteCells(song, 1, 998, 1000), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(NoteCells(song, HiddenTrack, 4, 7), (std::vector<int>{-1, 50, 1050, -1}));
}

// Inserting at 5 splits the note of 3..6: steps 3 and 4 stay and step 5 is emptied with instrument
// 0. The rest restarts at 6 and ends at 7, while the hidden copy is not split.
TEST(InsertSpaceTest, InsideANoteSplitsIt) {
    Song song = SongWith({{0, 3, 4, 40, 2}, {HiddenTrack, 3, 4, 40, 2}});
    InsertSpace(song, InsertingAt(5, HideTrack3));
    EXPECT_EQ(NoteCells(song, 0, 3, 8), (std::vector<int>{40, 1040, -1, 40, 1040, -1}));
    EXPECT_EQ(InstCells(song, 0, 3, 8), (std::vector<int>{2, 2, 0, 2, 2, 0}));
    EXPECT_EQ(NoteCells(song, HiddenTrack, 3, 7), (std::vector<int>{40, 1040, 1040, 1040, -1}));
}

// Step 999 moves to 1000, replacing what was there, and step 999 is emptied; track 1 stays empty.
TEST(InsertSpaceTest, AtStep999MovesItTo1000AndDropsStep1000) {
    Song song;
    song.NoteGrid[0][999] = 11;
    song.InstGrid[0][999] = 5;
    song.NoteGrid[0][1000] = 12;
    song.InstGrid[0][1000] = 6;

    InsertSpace(song, InsertingAt(999));

    EXPECT_EQ(NoteCells(song, 0, 998, 1000), (std::vector<int>{-1, -1, 11}));
    EXPECT_EQ(InstCells(song, 0, 998, 1000), (std::vector<int>{0, 0, 5}));
    EXPECT_EQ(NoteCells(song, 1, 0, 1), (std::vector<int>{-1, -1}));
}

struct OpenSpaceCase {
    const char* name;
    int insertPos;
    int count;
    std::vector<int> notes; // steps 995..1000 of track 0 afterwards
};

// Makes gtest print a case as its name in failure messages.
void PrintTo(const OpenSpaceCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenSpaceTest : public testing::TestWithParam<OpenSpaceCase> {};

// Track 0's note covers 995 to 1000. Track 1's covers 0 to 2, before every insertion step, so it
// must stay put.
TEST_P(OpenSpaceTest, GapReachingTheEndEmptiesOnlyGridSteps) {
    const OpenSpaceCase& c = GetParam();
    Song song = SongWith({{0, 995, 6, 9, 1}, {1, 0, 3, 8, 1}});
    OpenSpace(song, InsertingAt(c.insertPos), c.count);
    EXPECT_EQ(NoteCells(song, 0, 995, 1000), c.notes);
    EXPECT_EQ(NoteCells(song, 1, 0, 3), (std::vector<int>{8, 1008, 1008, -1}));
}

// At step 1000 any count empties step 1000 only. 5 or 3 steps at 998 empty 998 to 1000 and move
// nothing, while 2 steps move step 998 to 1000, where the repair makes it a start of row 9. A
// count of 0 does nothing, and 30000 empties 990 to 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenSpaceTest,
    testing::Values(OpenSpaceCase{"OneAt1000", 1000, 1, {9, 1009, 1009, 1009, 1009, -1}},
                    OpenSpaceCase{"ManyAt1000", 1000, 40, {9, 1009, 1009, 1009, 1009, -1}},
                    OpenSpaceCase{"GapPastTheEnd", 998, 5, {9, 1009, 1009, -1, -1, -1}},
                    OpenSpaceCase{"GapEndingAt1000", 998, 3, {9, 1009, 1009, -1, -1, -1}},
                    OpenSpaceCase{"GapEndingAt999", 998, 2, {9, 1009, 1009, -1, -1, 9}},
                    OpenSpaceCase{
                        "CountBelowOneDoesNothing", 996, 0, {9, 1009, 1009, 1009, 1009, 1009}},
                    OpenSpaceCase{"HugeCount", 990, 30000, {-1, -1, -1, -1, -1, -1}}),
    [](const testing::TestParamInfo<OpenSpaceCase>& p) { return p.param.name; });

// Twenty steps at 995 open a gap past the grid, so nothing moves and the paste fills 995 to 1000
// with the clipboard's first six steps. Steps 993 and 994 keep the old note's continuations.
TEST(PasteTest, InsertWithALongClipboardNearTheEndStaysInTheGrid) {
    Song song = SongWith({{0, 990, 11, 9, 1}});
    const Clipboard clip = ClipWithNote(20, 20, 4, 2);
    PasteInsert(song, InsertingAt(995), clip);
    EXPECT_EQ(NoteCells(song, 0, 993, 1000),
              (std::vector<int>{1009, 1009, 4, 1004, 1004, 1004, 1004, 1004}));
}

// Copying 2..4 and pasting at 100 reproduces the block relative to its first step. This includes
// track 1's instrument 8 at step 101 and 0 where its cells are empty.
TEST(PasteTest, CopyThenPasteRoundTripsABlock) {
    Song song = SongWith({{0, 2, 3, 10, 9}, {1, 3, 1, 11, 8}});
    EditState edit = Selecting(2, 4);
    Clipboard clip;
    ASSERT_TRUE(Copy(song, edit, clip));
    edit.InsertPos = 100;
    PasteOverwrite(song, edit, clip);
    EXPECT_EQ(NoteCells(song, 0, 100, 103), (std::vector<int>{10, 1010, 1010, -1}));
    EXPECT_EQ(NoteCells(song, 1, 100, 103), (std::vector<int>{-1, 11, -1, -1}));
    EXPECT_EQ(InstCells(song, 1, 100, 102), (std::vector<int>{0, 8, 0}));
}

} // namespace
} // namespace tolvane
