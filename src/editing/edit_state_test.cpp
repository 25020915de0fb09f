/*
 * Checks EditState's defaults and its two track rules: the edit track cannot be hidden, and a
 * hidden track cannot be selected. Also checks that track numbers outside 0..7 are refused, and
 * that the selection and insertion position are held to steps 0..1000.
 */
#include "editing/edit_state.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(EditStateTest, StartsWithDrawToolTrackZeroAndNothingSelectedOrHidden) {
    const EditState edit;
    EXPECT_EQ(edit.ToolMode, DrawTool);
    EXPECT_EQ(edit.InsertPos, 0);
    EXPECT_EQ(edit.SelStart, -1);
    EXPECT_EQ(edit.SelEnd, -1);
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_EQ(edit.EditTrack, 0);
    EXPECT_TRUE(edit.Hidden.none());
}

TEST(EditStateTest, TheEditTrackCannotBeHidden) {
    EditState edit;
    ASSERT_TRUE(edit.SelectTrack(4));
    EXPECT_FALSE(edit.CanHideTrack(4));
    EXPECT_FALSE(edit.SetHidden(4, true));
    EXPECT_FALSE(edit.IsHidden(4));
    // Only hiding the edit track is refused; asking for it to be shown succeeds, because it is
    // already in the asked state.
    EXPECT_TRUE(edit.SetHidden(4, false));
    // Once track 4 is the edit track, track 0 is an ordinary track and its hide box is enabled.
    EXPECT_TRUE(edit.CanHideTrack(0));
}

TEST(EditStateTest, AHiddenTrackCannotBeSelected) {
    EditState edit;
    ASSERT_TRUE(edit.SetHidden(3, true));
    EXPECT_TRUE(edit.IsHidden(3));
    EXPECT_FALSE(edit.CanSelectTrack(3));
    EXPECT_FALSE(edit.SelectTrack(3));
    // The failed select leaves the edit track at its default, 0.
    EXPECT_EQ(edit.EditTrack, 0);

    ASSERT_TRUE(edit.SetHidden(3, false));
    EXPECT_TRUE(edit.CanSelectTrack(3));
    EXPECT_TRUE(edit.SelectTrack(3));
    EXPECT_EQ(edit.EditTrack, 3);
}

TEST(EditStateTest, TrackNumbersOutsideZeroToSevenAreRefused) {
    EditState edit;
    EXPECT_FALSE(edit.SelectTrack(8));
    EXPECT_FALSE(edit.SelectTrack(-1));
    EXPECT_FALSE(edit.SetHidden(8, true));
    // IsHidden answers false for an out-of-range track rather than indexing the bitset.
    EXPECT_FALSE(edit.IsHidden(-1));
    EXPECT_EQ(edit.EditTrack, 0);
}

TEST(EditStateTest, ShowAllTracks) {
    EditState edit;
    edit.SetHidden(1, true);
    edit.SetHidden(7, true);
    edit.ShowAllTracks();
    EXPECT_TRUE(edit.Hidden.none());
}

TEST(EditStateTest, SelectionRangeIsCutToTheGrid) {
    EditState edit;
    edit.SelStart = 4;
    // This is a half-made selection: SelStart is set and SelEnd is still -1, so HasSelection is
    // true while the range is empty.
    edit.SelEnd = -1;
    EXPECT_TRUE(edit.HasSelection());
    EXPECT_TRUE(edit.SelectionRange().Empty());
    edit.SelEnd = 2000;
    EXPECT_EQ(edit.SelectionRange(), (StepRange{4, 1000}));
    edit.ClearSelection();
    EXPECT_FALSE(edit.HasSelection());
}

TEST(EditStateTest, InsertionStepIsHeldToTheGrid) {
    EditState edit;
    edit.InsertPos = 1200;
    // 1200 is clamped down to the last step, 1000; -3 below is clamped up to 0.
    EXPECT_EQ(edit.InsertionStep(), 1000);
    edit.InsertPos = -3;
    EXPECT_EQ(edit.InsertionStep(), 0);
}

} // namespace
} // namespace tolvane
