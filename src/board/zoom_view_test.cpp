// The view at every zoom: the cells' edges and the cell under a pixel, the view fitted to the
// window, zooming around a point, Whole Song, and the ruler and row labels thinned out.

#include "board/row_labels.h"
#include "board/ruler_label.h"
#include "board/view_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

constexpr int FullHdWidth = 1920; // the inner size of a maximized window on a full HD screen
constexpr int FullHdHeight = 1017;

// Whole pixels as sixteenths: Px(2) is 32 and Px(64) is 1024.
CellScale Px(int pixels) {
    return CellScale(CellScale::PerPixel * pixels);
}

// Edge(k) is the pixel where cell k begins, and IndexAt(x) is the cell holding pixel x. At 29
// sixteenths the edges fall on k * 29 / 16 rounded down, so cell 2, starting at 3.625, begins at
// pixel 3.
TEST(CellScaleTest, EdgesAndTheCellUnderAPixel) {
    const struct {
        int sixteenths;
        std::vector<int> edges;      // Edge(0), Edge(1), ...
        std::vector<int> cellOfEach; // IndexAt(0), IndexAt(1), ...
    } cases[] = {
        {256, {0, 16, 32}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {32, {0, 2, 4, 6}, {0, 0, 1, 1, 2, 2, 3}},
        // 1.8125 pixels: cells of one and two pixels, each pixel in the cell drawn over it.
        {29, {0, 1, 3, 5, 7, 9, 10}, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6}},
        {1024, {0, 64, 128}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const CellScale scale(c.sixteenths);
        for (std::size_t k = 0; k < c.edges.size(); ++k) {
            EXPECT_EQ(scale.Edge(static_cast<int>(k)), c.edges[k]) << c.sixteenths << " " << k;
        }
        for (std::size_t x = 0; x < c.cellOfEach.size(); ++x) {
            EXPECT_EQ(scale.IndexAt(static_cast<double>(x)), c.cellOfEach[x])
                << c.sixteenths << " at " << x;
            // Every pixel lies in the cell whose edges hold it.
            const int cell = scale.IndexAt(static_cast<double>(x));
            EXPECT_LE(scale.Edge(cell), static_cast<int>(x));
            EXPECT_GT(scale.Edge(cell + 1), static_cast<int>(x));
        }
    }
}

// The cases show x rounded to the nearest pixel first, so 15.5 already lies in cell 1, and a small
// negative such as -5 still gives cell 0 while -16 gives -1.
TEST(CellScaleTest, ActualSizeIsTheSixteenPixelCell) {
    const CellScale actual;
    const struct {
        double x;
        int cell;
    } cells[] = {{-20.0, -1}, {-16.0, -1}, {-5.0, 0}, {0.0, 0},  {15.4, 0},
                 {15.5, 1},   {16.0, 1},   {16.5, 1}, {31.5, 2}, {639.0, 39}};
    for (const auto& c : cells) {
        EXPECT_EQ(actual.IndexAt(c.x), c.cell) << c.x;
    }
    EXPECT_EQ(actual.CellsIn(640), 40);
    EXPECT_EQ(actual.PixelsFor(40), 640);
    // A note from column 10 to 13 in row 5: the bar of the fixed rule.
    EXPECT_EQ(CellGrid{}.NoteBar(10, 13, 5), (PixelBox{162, 82, 222, 94}));
    // Inside keeps one pixel inside each edge of cell (10, 5), giving 161 to 175 of 160 to 176.
    // The bar keeps two, giving 162 to 222 across columns 10 to 13, which span 160 to 224.
    EXPECT_EQ(CellGrid{}.Inside(10, 5), (PixelBox{161, 81, 175, 95}));
}

// The bar's left margin narrows with the cells: 2 pixels at 64 and 8, 1 at 4 and 3, and none in a
// 2-pixel cell.
TEST(CellScaleTest, NoteBarsKeepTouchingNotesApartWhileCellsAllowIt) {
    const struct {
        int pixels;
        PixelBox oneStep; // a one-step note in column 1 of row 0, rows 16 pixels tall
    } cases[] = {
        {64, {66, 2, 126, 14}}, {8, {10, 2, 14, 14}}, {4, {5, 2, 7, 14}},
        {3, {4, 2, 5, 14}},     {2, {2, 2, 3, 14}}, // the whole cell: touching notes meet
    };
    for (const auto& c : cases) {
        const CellGrid grid{Px(c.pixels), CellScale()};
        EXPECT_EQ(grid.NoteBar(1, 1, 0), c.oneStep) << c.pixels;
        const PixelBox next = grid.NoteBar(2, 2, 0);
        // There is more than a pixel between the bars of steps 1 and 2 exactly when the cells are
        // wider than 2 pixels.
        EXPECT_EQ(next.X1 - grid.NoteBar(1, 1, 0).X2 > 1, c.pixels > 2) << c.pixels;
    }
    // Short rows: 8 pixels give a bar of rows 2 to 6.
    const CellGrid shortRows{CellScale(), Px(8)};
    EXPECT_EQ(shortRows.NoteBar(0, 0, 1), (PixelBox{2, 10, 14, 14}));
}

// W and H are the cells in view times their size plus one: 115 columns of 16 pixels give 1841 and
// 53 rows give 849. At a pixel a step, all 1,001 steps need only 1002, so the grid, not the
// window, sets the width.
TEST(ZoomViewTest, FitsWholeCellsOfTheZoomIntoTheWindow) {
    const struct {
        int stepPixels, rowPixels;
        int viewLastCol, viewLastRow, W, H;
    } cases[] = {
        {16, 16, 114, 52, 1841, 849},
        {64, 32, 27, 25, 1793, 833},
        {2, 8, 924, 105, 1851, 849},
        {1, 16, 1000, 52, 1002, 849}, // the whole grid, step 1000 too
    };
    for (const auto& c : cases) {
        ViewModel view;
        view.Zoom({Px(c.stepPixels), Px(c.rowPixels)}, 0, 0);
        view.FitToInnerSize(FullHdWidth, FullHdHeight);
        EXPECT_EQ(view.ViewLastCol(), c.viewLastCol) << c.stepPixels;
        EXPECT_EQ(view.ViewLastRow(), c.viewLastRow) << c.rowPixels;
        EXPECT_EQ(view.W(), c.W);
        EXPECT_EQ(view.H(), c.H);
        EXPECT_EQ(view.LastStep(), view.FirstStep() + view.ViewLastCol());
        EXPECT_LE(view.LastStep(), 1000);
        EXPECT_LE(view.LastRow(), 127);
    }
}

// At 29 sixteenths a column is a fraction of a pixel wide. Refitting to the snapped size three
// times must keep the same column count rather than creep by a column.
TEST(ZoomViewTest, SnappingAroundAFractionalZoomRefitsToTheSameBoard) {
    ViewModel view;
    view.FitToInnerSize(1500, 700);
    view.Zoom({CellScale(29), CellScale()}, 0, 0);
    const int cols = view.ViewLastCol();
    for (int round = 0; round < 3; ++round) {
        view.FitToInnerSize(view.SnapInnerWidth(), view.SnapInnerHeight());
        EXPECT_EQ(view.ViewLastCol(), cols);
    }
    // The snapped width still holds the board with the same allowance of 70 that Whole Song keeps.
    EXPECT_GE(view.SnapInnerWidth() - 70, view.W() - 1);
}

TEST(ZoomViewTest, TheStepAndRowUnderTheAnchorStayUnderIt) {
    ViewModel view;
    view.FitToInnerSize(1000, 600);
    // Adding each bias makes the first step 400 and the first row 40, as the checks after the last
    // zoom confirm.
    view.HScrollChanged(400 + view.HScrollBias());
    view.VScrollChanged(40 + view.VScrollBias());
    // The anchor lies 5 pixels into column 30 and 3 pixels into row 7 at Actual Size.
    const double x = 16 * 30 + 5;
    const double y = 16 * 7 + 3;
    const int step = view.FirstStep() + view.Cells().Columns.IndexAt(x);
    const int row = view.FirstRow() + view.Cells().Rows.IndexAt(y);
    for (const CellGrid& zoom : {CellGrid{Px(64), Px(32)}, CellGrid{Px(2), Px(8)},
                                 CellGrid{CellScale(29), Px(10)}, CellGrid{}}) {
        // Every zoom is anchored at the same point, so the step and row under it must not change,
        // even at the fractional width 29 with 10-pixel rows.
        view.Zoom(zoom, x, y);
        EXPECT_EQ(view.Cells(), zoom);
        EXPECT_EQ(view.FirstStep() + view.Cells().Columns.IndexAt(x), step);
        EXPECT_EQ(view.FirstRow() + view.Cells().Rows.IndexAt(y), row);
        // Every zoom marks the board for redrawing.
        EXPECT_TRUE(view.BoardDirty());
    }
    // Back at Actual Size the view is the one before zooming.
    EXPECT_EQ(view.FirstStep(), 400);
    EXPECT_EQ(view.FirstRow(), 40);
}

TEST(ZoomViewTest, ZoomingNearTheEndsOfTheGridKeepsTheViewInIt) {
    ViewModel view;
    view.FitToInnerSize(FullHdWidth, FullHdHeight);
    view.HScrollChanged(view.ScrollBars().Horizontal.Max);
    // From the right end, zooming out at x 1800 must not carry the view past the grid; the last
    // step is then 999.
    view.Zoom({Px(2), CellScale()}, 1800, 0);
    EXPECT_EQ(view.LastStep(), 999);
    // Zooming back in at the left edge keeps LastStep tied to FirstStep plus the columns in view.
    view.Zoom({Px(64), CellScale()}, 0, 0);
    EXPECT_EQ(view.LastStep(), view.FirstStep() + view.ViewLastCol());
    EXPECT_LE(view.LastStep(), 999);
}

// A zoom of 0 is raised to a pixel a step and 8-pixel rows, and oversized values are cut to 64 and
// 32 pixels. Rows of 250 sixteenths become 256, while the width 29 is kept.
TEST(ZoomViewTest, AZoomFromTheSettingsIsHeldToWhatTheBoardDraws) {
    const struct {
        CellGrid asked, held;
    } cases[] = {
        {{CellScale(0), CellScale(0)}, {Px(1), Px(8)}},
        {{CellScale(5000), CellScale(9000)}, {Px(64), Px(32)}},
        {{CellScale(29), CellScale(250)}, {CellScale(29), Px(16)}}, // rows whole pixels
    };
    for (const auto& c : cases) {
        ViewModel view;
        view.Zoom(c.asked, 0, 0);
        EXPECT_EQ(view.Cells(), c.held);
    }
}

// Each width is the widest that fits the steps: 1001 * 29 / 16 is about 1814 of 1850 pixels, while
// 30 would need 1877. 200 steps at 148 fill 1850 exactly. A short song stops at 1024 and still
// shows 28 columns, 0 to 27.
TEST(WholeSongTest, FitsTheStepsAtTheWidestZoomThatHoldsThem) {
    const struct {
        const char* what;
        int innerWidth, first, last;
        int sixteenths, firstStep, lastStep;
    } cases[] = {
        // 1850 pixels for 1,001 steps: 1.8125 pixels a step, step 1000 in view.
        {"all 1,001 steps in full HD", FullHdWidth, 0, 1000, 29, 0, 1000},
        {"all 1,001 steps on a 4K screen", 3840, 0, 1000, 60, 0, 1000},
        {"a short song, not wider than 64 pixels", FullHdWidth, 0, 7, 1024, 0, 27},
        {"a song of 200 steps", FullHdWidth, 0, 199, 148, 0, 199},
        {"steps 500 to 599, from step 500", FullHdWidth, 500, 599, 296, 500, 599},
        {"a window too narrow for all: a pixel a step from the first", 710, 0, 1000, 16, 0, 639},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewModel view;
        view.FitToInnerSize(c.innerWidth, FullHdHeight);
        view.ZoomToSteps(c.first, c.last);
        EXPECT_EQ(view.Cells().Columns.Sixteenths(), c.sixteenths);
        EXPECT_EQ(view.Cells().Rows, CellScale());
        EXPECT_EQ(view.FirstStep(), c.firstStep);
        // In a 710-pixel window the width bottoms out at 16, and only steps 0 to 639 show.
        EXPECT_EQ(view.LastStep(), c.lastStep);
        EXPECT_LE(view.W(), c.innerWidth - 70 + 1);
    }
}

TEST(WholeSongTest, TheWholeGridInViewLeavesTheScrollBarNowhereToGo) {
    ViewModel view;
    view.FitToInnerSize(FullHdWidth, FullHdHeight);
    view.ZoomToSteps(0, 1000);
    // With all 1,001 steps in view the bar has nowhere to go, so a scroll to 900 keeps the first
    // step at 0.
    EXPECT_EQ(view.ScrollBars().Horizontal, (ScrollBarRange{500, 500, 1001, 500}));
    view.HScrollChanged(900);
    EXPECT_EQ(view.FirstStep(), 0);
    EXPECT_EQ(view.PageToPlayStep(1000), (CursorPage{1000, false}));
    // Actual Size from there: the view starts at the same step, and step 1000 is out of view.
    view.Zoom({}, 0, 0);
    // Back at Actual Size from the left, 115 steps show, 0 to 114; a scroll far past the end stops
    // with step 999 last.
    EXPECT_EQ(view.FirstStep(), 0);
    EXPECT_EQ(view.LastStep(), 114);
    view.HScrollChanged(5000);
    EXPECT_EQ(view.LastStep(), 999);
}

// BeatsPerRulerLabel doubles the beats between labels as steps narrow, from 1 at 128 sixteenths
// and above up to 8 at 29 and 16.
TEST(ZoomRulerTest, LabelsThinOutSoThatTheyNeverOverlap) {
    const struct {
        int sixteenths, beatsPerLabel;
    } cases[] = {{1024, 1}, {256, 1}, {128, 1}, {64, 2}, {48, 4}, {32, 4}, {29, 8}, {16, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(BeatsPerRulerLabel(CellScale(c.sixteenths)), c.beatsPerLabel) << c.sixteenths;
    }
    ViewModel view;
    view.FitToInnerSize(FullHdWidth, FullHdHeight);
    view.ZoomToSteps(0, 1000);
    const std::vector<RulerLabel> labels = LayoutRuler(view);
    // At 29 sixteenths, 8 beats a label give 32 labels. Beat 8 is step 32, so each label sits 40
    // plus its step * 29 / 16 pixels in.
    ASSERT_EQ(labels.size(), 32u); // beats 0, 8, ..., 248
    EXPECT_EQ(labels[0], (RulerLabel{40, "0"}));
    EXPECT_EQ(labels[1], (RulerLabel{40 + 32 * 29 / 16, "8"}));
    EXPECT_EQ(labels.back(), (RulerLabel{40 + 992 * 29 / 16, "248"}));
    for (std::size_t k = 1; k < labels.size(); ++k) {
        EXPECT_GE(labels[k].Left - labels[k - 1].Left, MinRulerLabelSpacing);
    }
}

// From the top, the 8-pixel rows run 6C, 5B, 5A#, 5A and on down to 5C. B, F and the sharps stay
// blank, and RowIsSharp still marks every sharp.
TEST(ZoomRowLabelsTest, ShortRowsLabelOnlyCDEGAndA) {
    const RowLabels labels;
    ViewModel view;
    view.Zoom({CellScale(), Px(8)}, 0, 0);
    view.FitToInnerSize(710, 165 + 8 * 13); // 13 rows from 6C down to 5C
    ASSERT_EQ(view.FirstRow(), 55);

    const SideBar bar = labels.FillSideBar(view);

    EXPECT_EQ(bar.Text, "6C\r\n\r\n\r\n5A\r\n\r\n5G\r\n\r\n\r\n5E\r\n\r\n5D\r\n\r\n5C\r\n");
    EXPECT_EQ(bar.RowIsSharp, (std::vector<bool>{false, false, true, false, true, false, true,
                                                 false, false, true, false, true, false}));
    // Rows of 16 pixels and more are each labelled.
    for (const int pixels : {16, 20, 32}) {
        view.Zoom({CellScale(), Px(pixels)}, 0, 0);
        // No empty line between two breaks means every row has a label.
        EXPECT_EQ(labels.FillSideBar(view).Text.find("\r\n\r\n"), std::string::npos) << pixels;
    }
}

} // namespace
} // namespace tolvane
