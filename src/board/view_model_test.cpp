/*
 * Exercises ViewModel at Actual Size. It checks how inner sizes turn into column and row counts,
 * how resizing and scroll values are clamped to the grid, the scroll-bar settings, and how
 * MoveToStartPosition, PageToPlayStep and PageBackToPlayStep move the view. Every test starts from
 * the start-up view with 40 columns and 25 rows at steps 0 and row 55. Scroll-bar values are built
 * as the wanted first step plus the bias, which is how the handlers read them.
 */
#include "board/view_model.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tolvane {
namespace {

// One fit case: an inner size in, and the last column and row index expected out.
struct FitCase {
    const char* name;
    int innerWidth;
    int innerHeight;
    int viewLastCol;
    int viewLastRow;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitToInnerSizeTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitToInnerSizeTest, CountsWholeColumnsAndRows) {
    const FitCase& c = GetParam();
    ViewModel view;
    view.FitToInnerSize(c.innerWidth, c.innerHeight);
    EXPECT_EQ(view.ViewLastCol(), c.viewLastCol);
    EXPECT_EQ(view.ViewLastRow(), c.viewLastRow);
    // These cases keep the start-up zoom, so each cell is 16 pixels, plus one pixel for the
    // closing grid line.
    EXPECT_EQ(view.W(), 16 * (c.viewLastCol + 1) + 1);
    EXPECT_EQ(view.H(), 16 * (c.viewLastRow + 1) + 1);
    EXPECT_EQ(view.HScrollBias(), (c.viewLastCol + 1) / 2);
    EXPECT_EQ(view.VScrollBias(), (c.viewLastRow + 1) / 2);
    EXPECT_EQ(view.LastStep(), view.FirstStep() + view.ViewLastCol());
    EXPECT_EQ(view.LastRow(), view.FirstRow() + view.ViewLastRow());
    EXPECT_GE(view.FirstStep(), 0);
    // The bound is 999 and not 1000 because the zoom stays at Actual Size.
    EXPECT_LE(view.LastStep(), 999);
    EXPECT_GE(view.FirstRow(), 0);
    EXPECT_LE(view.LastRow(), 127);
    EXPECT_TRUE(view.BoardDirty());
}

// Width less 70 and height less 165, divided by 16 and floored, give the counts. 710 x 565 leaves
// 640 x 400, so 40 x 25. 725 and 580 leave 15 spare pixels, and one pixel more makes 41 x 26. 1920
// x 1017 leaves 1850 x 852, so 115 x 53. Zero size clamps to one cell, a very wide view clamps to
// index 999, and 5000 pixels of height clamp to 127.
INSTANTIATE_TEST_SUITE_P(Sizes, FitToInnerSizeTest,
                         testing::Values(FitCase{"DesignSize", 710, 565, 39, 24},
                                         FitCase{"LastWidthAndHeightOfDesignSize", 725, 580, 39,
                                                 24},
                                         FitCase{"OneMoreColumnAndRow", 726, 581, 40, 25},
                                         FitCase{"OneColumnAndRowLess", 709, 564, 38, 23},
                                         FitCase{"FullHd", 1920, 1017, 114, 52},
                                         FitCase{"TooSmallKeepsOneCell", 0, 0, 0, 0},
                                         FitCase{"WiderThanTheGrid", 20000, 1000, 999, 51},
                                         FitCase{"TallerThanTheGrid", 1000, 5000, 57, 127}),
                         [](const testing::TestParamInfo<FitCase>& p) { return p.param.name; });

TEST(ViewModelTest, StartsWithTheDesignView) {
    const ViewModel view;
    EXPECT_EQ(view.ViewLastCol(), 39);
    EXPECT_EQ(view.ViewLastRow(), 24);
    EXPECT_EQ(view.HScrollBias(), 20);
    EXPECT_EQ(view.VScrollBias(), 12);
    EXPECT_EQ(view.FirstStep(), 0);
    EXPECT_EQ(view.LastStep(), 39);
    EXPECT_EQ(view.FirstRow(), 55);
    EXPECT_EQ(view.LastRow(), 79);
    EXPECT_FALSE(view.BoardDirty());
    // 40 columns times 16 pixels plus 1 gives 641; 25 rows give 401.
    EXPECT_EQ(view.W(), 641);
    EXPECT_EQ(view.H(), 401);
}

// The view starts at step 960, the last start for 40 columns, and rows 103 to 127.
TEST(ViewModelTest, EnlargingAtTheEndOfTheGridPullsTheViewBack) {
    ViewModel view;
    view.HScrollChanged(960 + view.HScrollBias());
    view.VScrollChanged(103 + view.VScrollBias());
    ASSERT_EQ(view.FirstStep(), 960);
    ASSERT_EQ(view.LastRow(), 127);

    // 50 columns allow a start no later than 999 - 49 = 950, and 30 rows allow a first row no
    // later than 127 - 29 = 98.
    view.FitToInnerSize(70 + 16 * 50, 165 + 16 * 30); // 50 columns, 30 rows

    EXPECT_EQ(view.FirstStep(), 950);
    EXPECT_EQ(view.LastStep(), 999);
    EXPECT_EQ(view.FirstRow(), 98);
    EXPECT_EQ(view.LastRow(), 127);
}

TEST(ViewModelTest, ShrinkingKeepsTheFirstStepAndRow) {
    ViewModel view;
    view.HScrollChanged(300 + view.HScrollBias());
    // Shrinking to 20 columns and 10 rows keeps both starts, because nothing passes the grid's
    // end.
    view.FitToInnerSize(70 + 16 * 20, 165 + 16 * 10);
    EXPECT_EQ(view.FirstStep(), 300);
    EXPECT_EQ(view.LastStep(), 319);
    EXPECT_EQ(view.FirstRow(), 55);
    EXPECT_EQ(view.LastRow(), 64);
}

TEST(ViewModelTest, StartUpRowStaysUnlessTheScreenHoldsMoreThan73Rows) {
    ViewModel tall;
    // With 73 rows, 55 + 72 is exactly 127, which still fits. With 74 rows the first row must drop
    // to 127 - 73 = 54.
    tall.FitToInnerSize(1920, 165 + 16 * 73);
    EXPECT_EQ(tall.FirstRow(), 55);
    ViewModel taller;
    taller.FitToInnerSize(1920, 165 + 16 * 74);
    EXPECT_EQ(taller.FirstRow(), 54);
    EXPECT_EQ(taller.LastRow(), 127);
}

TEST(ViewModelTest, SnapSizeRefitsToTheSameBoard) {
    ViewModel view;
    // 1000 x 700 leaves 930 x 535, which holds 58 columns and 33 rows. The snap size refits to the
    // same counts, and one pixel less loses a column and a row.
    view.FitToInnerSize(1000, 700);
    const int cols = view.ViewLastCol();
    const int rows = view.ViewLastRow();
    EXPECT_EQ(ViewModel{}.SnapInnerWidth(), 710);
    view.FitToInnerSize(view.SnapInnerWidth(), view.SnapInnerHeight());
    EXPECT_EQ(view.ViewLastCol(), cols);
    EXPECT_EQ(view.ViewLastRow(), rows);
    view.FitToInnerSize(view.SnapInnerWidth() - 1, view.SnapInnerHeight() - 1);
    EXPECT_EQ(view.ViewLastCol(), cols - 1);
    EXPECT_EQ(view.ViewLastRow(), rows - 1);
}

TEST(ViewModelTest, ScrollBarsOfTheStartUpView) {
    const ScrollBarSettings bars = ViewModel{}.ScrollBars();
    EXPECT_EQ(bars.Horizontal, (ScrollBarRange{20, 980, 40, 20}));
    // Rows: Min is 12, Max is 127 - 24 + 12 = 115, the page is 25, and the value is 55 + 12 = 67.
    EXPECT_EQ(bars.Vertical, (ScrollBarRange{12, 115, 25, 67}));
}

TEST(ViewModelTest, ScrolledFullyRightStandsAtMax) {
    ViewModel view;
    // 980 less the bias of 20 makes the first step 960, the last start for 40 columns.
    const ViewChange change = view.HScrollChanged(980);
    EXPECT_EQ(view.FirstStep(), 960);
    EXPECT_EQ(view.LastStep(), 999);
    EXPECT_EQ(view.ScrollBars().Horizontal.Value, 980);
    EXPECT_EQ(view.ScrollBars().Horizontal.Max, 980);
    EXPECT_EQ(change, (ViewChange{.LayoutRuler = true, .FillSideBar = false, .DrawBoard = true}));
    EXPECT_TRUE(view.BoardDirty());
}

TEST(ViewModelTest, HorizontalScrollByPlayerSkipsTheRedraw) {
    ViewModel view;
    // 120 less the bias of 20 makes the first step 100.
    const ViewChange change = view.HScrollChanged(120, /*scrollByPlayer=*/true);
    EXPECT_EQ(view.FirstStep(), 100);
    EXPECT_EQ(change, (ViewChange{.LayoutRuler = true, .FillSideBar = false, .DrawBoard = false}));
    EXPECT_TRUE(view.BoardDirty());
}

TEST(ViewModelTest, VerticalScrollRefillsTheSideBarAndRedraws) {
    ViewModel view;
    // 12 less the bias of 12 makes the first row 0.
    const ViewChange change = view.VScrollChanged(12);
    EXPECT_EQ(view.FirstRow(), 0);
    EXPECT_EQ(view.LastRow(), 24);
    EXPECT_EQ(change, (ViewChange{.LayoutRuler = false, .FillSideBar = true, .DrawBoard = true}));
    EXPECT_TRUE(view.BoardDirty());
}

TEST(ViewModelTest, ScrollValuesOutsideTheBarKeepTheViewInTheGrid) {
    ViewModel view;
    // 5000 clamps to the last start, 960, and -40 clamps the rows to 0. The reverse values below
    // clamp to the other ends.
    view.HScrollChanged(5000);
    view.VScrollChanged(-40);
    EXPECT_EQ(view.LastStep(), 999);
    EXPECT_EQ(view.FirstRow(), 0);
    view.HScrollChanged(-3);
    view.VScrollChanged(900);
    EXPECT_EQ(view.FirstStep(), 0);
    EXPECT_EQ(view.LastRow(), 127);
}

// The view starts at firstStep; the test calls MoveToStartPosition with insertPos and checks the
// result and the new first step.
struct StartCase {
    const char* name;
    int firstStep;
    int insertPos;
    bool moved;
    int expectedFirstStep;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveToStartPositionTest : public testing::TestWithParam<StartCase> {};

TEST_P(MoveToStartPositionTest, BringsTheStartPositionIntoView) {
    const StartCase& c = GetParam();
    ViewModel view;
    view.HScrollChanged(c.firstStep + view.HScrollBias());
    EXPECT_EQ(view.MoveToStartPosition(c.insertPos), c.moved);
    EXPECT_EQ(view.FirstStep(), c.expectedFirstStep);
    EXPECT_EQ(view.LastStep(), c.expectedFirstStep + 39);
}

// With 40 columns the view from 100 covers 100 to 139 inclusive, so 139 stays put and 140 moves
// the view. 980 and 1000 both clamp to the last start, 960.
INSTANTIATE_TEST_SUITE_P(Cases, MoveToStartPositionTest,
                         testing::Values(StartCase{"InViewFirstColumn", 100, 100, false, 100},
                                         StartCase{"InViewLastColumn", 100, 139, false, 100},
                                         StartCase{"RightOfView", 100, 140, true, 140},
                                         StartCase{"LeftOfView", 100, 99, true, 99},
                                         StartCase{"NearTheEnd", 0, 980, true, 960},
                                         StartCase{"StepThousand", 0, 1000, true, 960}),
                         [](const testing::TestParamInfo<StartCase>& p) { return p.param.name; });

// The view starts at firstStep, the step at playStep is played, and the expected CursorPage and
// first step are checked.
struct PageCase {
    const char* name;
    int firstStep;
    int playStep;
    CursorPage page;
    int expectedFirstStep;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageToPlayStepTest : public testing::TestWithParam<PageCase> {};

TEST_P(PageToPlayStepTest, PagesOnlyWhenThePlayPositionLeavesTheViewOnTheRight) {
    const PageCase& c = GetParam();
    ViewModel view;
    view.HScrollChanged(c.firstStep + view.HScrollBias());
    EXPECT_EQ(view.PageToPlayStep(c.playStep), c.page);
    EXPECT_EQ(view.FirstStep(), c.expectedFirstStep);
    EXPECT_EQ(view.LastStep(), c.expectedFirstStep + 39);
}

// At 920 the view ends at 959, so 970 pages, clamps to 960 and puts the cursor in column 10. Step
// 1000 pages without moving and gives column 40. A play step left of the view gives a negative
// column and no page.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageToPlayStepTest,
    testing::Values(PageCase{"InView", 0, 39, {39, false}, 0},
                    PageCase{"RightOfView", 0, 40, {0, true}, 40},
                    PageCase{"FarRightOfView", 0, 300, {0, true}, 300},
                    PageCase{"HeldAtTheEnd", 920, 970, {10, true}, 960},
                    PageCase{"WithinTheLastPage", 960, 999, {39, false}, 960},
                    PageCase{"StepThousandLiesRightOfTheLastPage", 960, 1000, {40, true}, 960},
                    PageCase{"ScrolledAhead", 100, 50, {-50, false}, 100}),
    [](const testing::TestParamInfo<PageCase>& p) { return p.param.name; });

class PageBackToPlayStepTest : public testing::TestWithParam<PageCase> {};

TEST_P(PageBackToPlayStepTest, PagesWhenTheLoopWentBackOutOfTheView) {
    const PageCase& c = GetParam();
    ViewModel view;
    view.HScrollChanged(c.firstStep + view.HScrollBias());
    EXPECT_EQ(view.PageBackToPlayStep(c.playStep), c.page);
    EXPECT_EQ(view.FirstStep(), c.expectedFirstStep);
}

// The view at 40 covers 40 to 79, so 45 is column 5. 12 and 100 lie outside, so the view moves and
// the cursor sits in column 0. 990 clamps to 960 and gives column 30.
INSTANTIATE_TEST_SUITE_P(Cases, PageBackToPlayStepTest,
                         testing::Values(PageCase{"InView", 40, 45, {5, false}, 40},
                                         PageCase{"LeftOfView", 80, 12, {0, true}, 12},
                                         PageCase{"RightOfView", 0, 100, {0, true}, 100},
                                         PageCase{"NearTheEnd", 0, 990, {30, true}, 960}),
                         [](const testing::TestParamInfo<PageCase>& p) { return p.param.name; });

} // namespace
} // namespace tolvane
