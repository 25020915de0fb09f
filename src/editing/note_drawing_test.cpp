/*
 * Checks drawing and erasing on the edit track through parameterised cases. Each case builds a
 * song from notes, read as track, start step, length, row and instrument. It then compares note
 * cells and instruments over a run of steps, where -1 is an empty cell and 1000 + row is a
 * continuation. Drawing cases cover clamping, row 0, and cutting an older note with its tail kept.
 * Erasing cases cover every place in a note, neighbours that must stay, and the walks stopping at
 * steps 0 and 1000.
 */
#include "editing/note_drawing.h"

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

constexpr int Edit = 2;
constexpr int Inst = 40; // the edit track's current instrument
constexpr int Old = 7;   // instrument of the notes already there

struct DrawCase {
    const char* name;
    std::vector<Note> before;
    int anchor;
    int release;
    int row;
    int first; // the steps compared
    // These are the expected note cells and instruments from `first` on, one entry per step.
    std::vector<int> notes;
    std::vector<int> instruments;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawNoteTest : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawNoteTest, WritesStartContinuationsAndRepairsTheStepAfter) {
    const DrawCase& c = GetParam();
    Song song = SongWith(c.before);
    // DrawNote takes its instrument from TrackInst, so the drawn cells should read Inst.
    song.TrackInst[Edit] = Inst;
    EditState edit;
    edit.EditTrack = Edit;

    EXPECT_TRUE(DrawNote(song, edit, c.anchor, c.release, c.row));

    const int last = c.first + static_cast<int>(c.notes.size()) - 1;
    EXPECT_EQ(NoteCells(song, Edit, c.first, last), c.notes);
    EXPECT_EQ(InstCells(song, Edit, c.first, last), c.instruments);
}

// In ShorterOverLonger, a 70 note on 4..5 over a 60 note on 2..9 leaves 60 at 2..3 and turns step
// 6 into a start, so 6..9 become their own note with instrument Old. AcrossAnotherRow does the
// same with 60 on 5..7 over a 50 note on 3..12, whose tail 8..12 restarts. In
// EndingWhereAnotherNoteStarts, step 6 already holds a start, so it stays 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawNoteTest,
    testing::Values(
        DrawCase{"OneStep", {}, 5, 5, 60, 4, {-1, 60, -1}, {0, Inst, 0}},
        DrawCase{"ReleaseLeftOfAnchorGivesOneStep", {}, 5, 2, 60, 4, {-1, 60, -1}, {0, Inst, 0}},
        DrawCase{"RowZeroIsANote", {}, 0, 1, 0, 0, {0, 1000, -1}, {Inst, Inst, 0}},
        DrawCase{"ShorterOverLongerLeavesTheTailAsANote",
                 {{Edit, 2, 8, 60, Old}},
                 4,
                 5,
                 70,
                 2,
                 {60, 1060, 70, 1070, 60, 1060, 1060, 1060, -1},
                 {Old, Old, Inst, Inst, Old, Old, Old, Old, 0}},
        DrawCase{"AcrossAnotherRowCutsItAndKeepsItsTail",
                 {{Edit, 3, 10, 50, Old}},
                 5,
                 7,
                 60,
                 3,
                 {50, 1050, 60, 1060, 1060, 50, 1050, 1050, 1050, 1050, -1},
                 {Old, Old, Inst, Inst, Inst, Old, Old, Old, Old, Old, 0}},
        DrawCase{"EndingWhereAnotherNoteStartsLeavesIt",
                 {{Edit, 6, 2, 50, Old}},
                 3,
                 5,
                 60,
                 3,
                 {60, 1060, 1060, 50, 1050},
                 {Inst, Inst, Inst, Old, Old}},
        DrawCase{"ReleasePastTheGridStopsAtStep1000",
                 {},
                 998,
                 1005,
                 10,
                 997,
                 {-1, 10, 1010, 1010},
                 {0, Inst, Inst, Inst}}),
    [](const testing::TestParamInfo<DrawCase>& p) { return p.param.name; });

TEST(DrawNoteTest, OtherTrackKeepsItsNote) {
    Song song = SongWith({{Edit + 1, 4, 3, 60, Old}});
    EditState edit;
    edit.EditTrack = Edit;
    ASSERT_TRUE(DrawNote(song, edit, 3, 8, 10));
    // Track 3's note on 4..6 lies inside the drawn span 3..8 but on another track, so it is kept.
    EXPECT_EQ(NoteCells(song, Edit + 1, 3, 7), (std::vector<int>{-1, 60, 1060, 1060, -1}));
}

TEST(DrawNoteTest, RefusesWhatLiesOutsideTheGrid) {
    EditState edit;
    const std::vector<std::pair<int, int>> anchorsAndRows = {
        {-1, 10}, {1001, 10}, {5, -1}, {5, 128}};
    // Anchor -1 or 1001 and row -1 or 128 each lie one past an end of the grid, and every one of
    // them must leave a default Song.
    for (const auto& [anchor, row] : anchorsAndRows) {
        Song song;
        EXPECT_FALSE(DrawNote(song, edit, anchor, anchor + 2, row));
        EXPECT_EQ(song, Song{});
    }
}

struct EraseCase {
    const char* name;
    std::vector<Note> before;
    int step;
    StepRange erased;
    int first;
    std::vector<int> notes;
};

void PrintTo(const EraseCase& c, std::ostream* os) {
    *os << c.name;
}

class EraseNoteTest : public testing::TestWithParam<EraseCase> {};

TEST_P(EraseNoteTest, RemovesTheWholeNoteAtTheStep) {
    const EraseCase& c = GetParam();
    Song song = SongWith(c.before);
    EditState edit;
    edit.EditTrack = Edit;

    const auto erased = EraseNoteAt(song, edit, c.step);

    ASSERT_TRUE(erased.has_value());
    EXPECT_EQ(*erased, c.erased);
    const int last = c.first + static_cast<int>(c.notes.size()) - 1;
    EXPECT_EQ(NoteCells(song, Edit, c.first, last), c.notes);
    // Every erased step must have its instrument reset to 0.
    for (int s = c.erased.First; s <= c.erased.Last; ++s) {
        EXPECT_EQ(song.InstGrid[Edit][s], 0) << "step " << s;
    }
}

// This is a note on steps 3..7 in row 40.
const std::vector<Note> NoteAt3To7 = {{Edit, 3, 5, 40, Old}};

// In TouchingNoteOfSameRow, the erase at 4 stops at step 5 because step 6 holds a start 40, not a
// continuation. In NoteBeforeStays, the walk back from 7 stops at the start at step 6. In
// RunsThroughStep1000, the note spans 995..1000 and the forward walk ends at the last step.
INSTANTIATE_TEST_SUITE_P(
    Cases, EraseNoteTest,
    testing::Values(EraseCase{"FromStart", NoteAt3To7, 3, {3, 7}, 2, {-1, -1, -1, -1, -1, -1, -1}},
                    EraseCase{"FromMiddle", NoteAt3To7, 5, {3, 7}, 2, {-1, -1, -1, -1, -1, -1, -1}},
                    EraseCase{
                        "FromLastCell", NoteAt3To7, 7, {3, 7}, 2, {-1, -1, -1, -1, -1, -1, -1}},
                    EraseCase{"TouchingNoteOfSameRowStays",
                              {{Edit, 3, 3, 40, Old}, {Edit, 6, 2, 40, Old}},
                              4,
                              {3, 5},
                              3,
                              {-1, -1, -1, 40, 1040}},
                    EraseCase{"NoteBeforeStays",
                              {{Edit, 3, 3, 40, Old}, {Edit, 6, 2, 41, Old}},
                              7,
                              {6, 7},
                              3,
                              {40, 1040, 1040, -1, -1}},
                    EraseCase{"RunsThroughStep1000",
                              {{Edit, 995, 6, 12, Old}},
                              996,
                              {995, 1000},
                              994,
                              {-1, -1, -1, -1, -1, -1, -1}},
                    EraseCase{"RowZero", {{Edit, 0, 2, 0, Old}}, 1, {0, 1}, 0, {-1, -1, -1}}),
    [](const testing::TestParamInfo<EraseCase>& p) { return p.param.name; });

TEST(EraseNoteTest, ContinuationAtStepZeroStopsTheWalkBack) {
    Song song;
    // Both cells are continuations with nothing before step 0, so the walk back ends at 0 and the
    // span is 0..1.
    song.NoteGrid[Edit][0] = 1040;
    song.NoteGrid[Edit][1] = 1040;
    EditState edit;
    edit.EditTrack = Edit;
    EXPECT_EQ(EraseNoteAt(song, edit, 1), (StepRange{0, 1}));
    EXPECT_EQ(NoteCells(song, Edit, 0, 2), (std::vector<int>{-1, -1, -1}));
}

TEST(EraseNoteTest, NothingToEraseReturnsNothingAndChangesNothing) {
    const Song before = SongWith({{Edit + 1, 5, 3, 40, Old}, {Edit, 8, 2, 40, Old}});
    Song song = before;
    EditState edit;
    edit.EditTrack = Edit;
    // Step 5 is empty on the edit track even though track 3 holds a note there; -1 and 1001 are
    // off the grid.
    EXPECT_FALSE(EraseNoteAt(song, edit, 5).has_value());
    EXPECT_FALSE(EraseNoteAt(song, edit, -1).has_value());
    EXPECT_FALSE(EraseNoteAt(song, edit, 1001).has_value());
    EXPECT_EQ(song, before);
}

TEST(EraseNoteTest, OtherTracksKeepTheirNotes) {
    Song song = SongWith({{Edit, 3, 4, 40, Old}, {Edit + 1, 2, 6, 40, Old}});
    EditState edit;
    edit.EditTrack = Edit;
    ASSERT_TRUE(EraseNoteAt(song, edit, 4));
    // Track 3's note on 2..7 overlaps the erased 3..6 but must stay whole.
    EXPECT_EQ(NoteCells(song, Edit + 1, 2, 7),
              (std::vector<int>{40, 1040, 1040, 1040, 1040, 1040}));
}

} // namespace
} // namespace tolvane
