/*
 * Checks the names RowLabels builds, and the side bar text and sharp flags FillSideBar gives for a
 * three-row view, the start-up view and a view holding every row.
 */
#include "board/row_labels.h"

#include "board/view_model.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(RowLabelsTest, NamesEveryRowByOctaveAndNote) {
    const RowLabels labels;
    EXPECT_EQ(labels.NoteNames[0], "C");
    EXPECT_EQ(labels.NoteNames[1], "C#");
    EXPECT_EQ(labels.NoteNames[11], "B");
    EXPECT_EQ(labels.RowNames[0], "10G");
    // Row 55 is MIDI 72, which is 6 * 12 + 0: octave 6, note C.
    EXPECT_EQ(labels.RowNames[55], "6C");
    EXPECT_EQ(labels.RowNames[67], "5C");
    // Row 68 is MIDI 59, which is 4 * 12 + 11: octave 4, note B.
    EXPECT_EQ(labels.RowNames[68], "4B");
    EXPECT_EQ(labels.RowNames[127], "0C");
    EXPECT_EQ(labels.RowNames[126], "0C#");
}

TEST(RowLabelsTest, FillSideBarEndsEveryLabelWithCrLfAndMarksTheSharps) {
    const RowLabels labels;
    ViewModel view;
    // 165 pixels of height lie outside the cells, which leaves 48: three rows of 16. FirstRow
    // stays 55 because 55 + 2 is within the grid.
    view.FitToInnerSize(710, 165 + 16 * 3); // three rows
    ASSERT_EQ(view.FirstRow(), 55);

    const SideBar bar = labels.FillSideBar(view);

    // At 16-pixel rows every row is labelled, so 5B and 5A# get text as well.
    EXPECT_EQ(bar.Text, "6C\r\n5B\r\n5A#\r\n");
    EXPECT_EQ(bar.RowIsSharp, (std::vector<bool>{false, false, true}));
}

TEST(RowLabelsTest, StartUpSharpRowsAreTheBlackKeysOfRows55To79) {
    const RowLabels labels;
    const ViewModel view;
    const SideBar bar = labels.FillSideBar(view);
    ASSERT_EQ(bar.RowIsSharp.size(), 25u);
    std::vector<std::string> sharp;
    for (int i = 0; i < 25; ++i) {
        if (bar.RowIsSharp[static_cast<std::size_t>(i)]) {
            sharp.push_back(labels.RowNames[static_cast<std::size_t>(55 + i)]);
        }
    }
    // Rows 55 to 79 run from MIDI 72 down to 48, so the sharps come from the highest pitch down.
    EXPECT_EQ(sharp, (std::vector<std::string>{"5A#", "5G#", "5F#", "5D#", "5C#", "4A#", "4G#",
                                               "4F#", "4D#", "4C#"}));
}

TEST(RowLabelsTest, SideBarCoversEveryRowOfATallView) {
    const RowLabels labels;
    ViewModel view;
    // 5000 pixels hold more rows than the grid has, so the view is clamped to all 128 rows and
    // FirstRow is pulled back to 0.
    view.FitToInnerSize(710, 5000);
    const SideBar bar = labels.FillSideBar(view);
    ASSERT_EQ(bar.RowIsSharp.size(), 128u);
    EXPECT_TRUE(bar.Text.starts_with("10G\r\n10F#\r\n"));
    EXPECT_TRUE(bar.Text.ends_with("0C#\r\n0C\r\n"));
    EXPECT_TRUE(bar.RowIsSharp[1]);
    EXPECT_FALSE(bar.RowIsSharp[127]);
}

} // namespace
} // namespace tolvane
