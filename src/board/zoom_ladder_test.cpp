/*
 * Checks StepThroughZoom on both ladders, from places, from between them and past the ends, and
 * checks FindUsedSteps as tracks are hidden one by one.
 */
#include "board/zoom_ladder.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ZoomLadderTest, ZoomInAndOutStepThroughTheWidthsAndStopAtTheEnds) {
    // Counts of 40 and -40 are clamped to the 11 places, so they stop at 1024 and 32, as -6 from
    // 256 does.
    const struct {
        int from, notches, to; // sixteenths of a pixel
    } cases[] = {
        {256, 1, 384},
        {256, -1, 192},
        {256, 2, 512},
        {256, -6, 32},
        {1024, 1, 1024},
        {32, -1, 32},
        {256, 40, 1024},
        {256, -40, 32},
        // From Whole Song's width between two places: the next place either way.
        {29, 1, 32},
        {29, -1, 29},
        {150, 1, 192},
        {150, -1, 128},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepThroughZoom(StepWidths, CellScale(c.from), c.notches), CellScale(c.to))
            << c.from << " by " << c.notches;
    }
}

TEST(ZoomLadderTest, RowsStepFromEightToThirtyTwoPixels) {
    // CellScale() sits on 256, the fourth row place: one up is 320, three down is 128, and four
    // down stays there.
    EXPECT_EQ(StepThroughZoom(RowHeights, CellScale(), 1), CellScale(320));
    EXPECT_EQ(StepThroughZoom(RowHeights, CellScale(), -3), CellScale(128));
    EXPECT_EQ(StepThroughZoom(RowHeights, CellScale(), -4), CellScale(128));
    EXPECT_EQ(StepThroughZoom(RowHeights, CellScale(), 3), CellScale(512));
    EXPECT_EQ(StepThroughZoom(RowHeights, CellScale(), 0), CellScale());
}

TEST(ZoomLadderTest, UsedStepsAreThoseOfTheTracksShown) {
    Song song;
    EXPECT_EQ(FindUsedSteps(song, {}), std::nullopt);
    song.NoteGrid[2][40] = StartCell(60);
    song.NoteGrid[2][41] = ContinuationCell(60);
    song.NoteGrid[5][7] = StartCell(10);
    song.NoteGrid[0][1000] = ContinuationCell(127); // a damaged file's lone continuation counts
    song.NoteGrid[1][3] = 500;                      // not a note
    // The two ends come from different tracks, step 7 on track 5 and step 1000 on track 0; the
    // cell holding 500 is no note and counts for nothing.
    EXPECT_EQ(FindUsedSteps(song, {}), (UsedSteps{7, 1000}));
    TrackSet hidden;
    hidden.set(0);
    // Hiding track 0 brings the last step back to 41, the continuation on track 2.
    EXPECT_EQ(FindUsedSteps(song, hidden), (UsedSteps{7, 41}));
    hidden.set(5);
    EXPECT_EQ(FindUsedSteps(song, hidden), (UsedSteps{40, 41}));
    hidden.set(2);
    EXPECT_EQ(FindUsedSteps(song, hidden), std::nullopt);
}

} // namespace
} // namespace tolvane
