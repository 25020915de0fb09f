// The board drawn at other zooms than Actual Size: the same rules with the cells' edges of the
// zoom, and the copies and the play cursor of the view last drawn.

#include "board/board_surface.h"

#include "board/row_labels.h"
#include "board/view_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Grey = 0xFFE0E0E0;
constexpr QRgb Beat = 0xFF44CCFF;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb EditRed = 0xFFFF0000; // track 1's full colour

class BoardSurfaceZoomTest : public testing::Test {
protected:
    // A board 1850 pixels wide at the zoom, from `firstStep`, rows from 55.
    void ZoomTo(const CellGrid& cells, int firstStep = 0) {
        view.FitToInnerSize(1920, 600);
        view.Zoom(cells, 0, 0);
        view.HScrollChanged(firstStep + view.HScrollBias());
        view.VScrollChanged(55 + view.VScrollBias());
    }

    void Draw(bool useAlpha = false) {
        surface.DrawBoard(song, view, labels.FillSideBar(view).RowIsSharp, marks, useAlpha);
    }

    QRgb At(int x, int y) const { return surface.MusicBox().pixel(x, y); }

    // The colours of pixel row y from x0 to x1, both included.
    std::vector<QRgb> Row(int y, int x0, int x1) const {
        std::vector<QRgb> row;
        for (int x = x0; x <= x1; ++x) {
            row.push_back(At(x, y));
        }
        return row;
    }

    void PutNote(int track, int first, int last, int row) {
        song.NoteGrid[static_cast<std::size_t>(track)][static_cast<std::size_t>(first)] =
            StartCell(row);
        for (int s = first + 1; s <= last; ++s) {
            song.NoteGrid[static_cast<std::size_t>(track)][static_cast<std::size_t>(s)] =
                ContinuationCell(row);
        }
    }

    Song song;
    ViewModel view;
    RowLabels labels;
    BoardMarks marks;
    BoardSurface surface;
};

TEST_F(BoardSurfaceZoomTest, NarrowStepsAndShortRows) {
    ZoomTo({CellScale(32), CellScale(128)}); // 2 x 8 pixels
    PutNote(0, 1, 1, 60);                    // view row 5: y 40 to 47
    PutNote(0, 2, 3, 60);                    // touching it
    marks.InsertPos = 1000;
    Draw();
    ASSERT_EQ(surface.Width(), 2 * 925 + 1);
    // Beat lines every 8 pixels, the closing edge included when its step starts a beat.
    EXPECT_EQ(At(0, 0), Beat);
    EXPECT_EQ(At(8, 20), Beat);
    EXPECT_EQ(At(1, 0), White);
    EXPECT_EQ(At(1848, 0), Beat); // step 924
    // The notes fill their cells' width (touching ones meet) and rows 2 to 6 of their row.
    EXPECT_EQ(Row(44, 1, 9), (std::vector<QRgb>{White, EditRed, EditRed, EditRed, EditRed, EditRed,
                                                EditRed, Beat, White}));
    EXPECT_EQ(At(3, 41), White);
    EXPECT_EQ(At(3, 42), EditRed);
    EXPECT_EQ(At(3, 46), EditRed);
    EXPECT_EQ(At(3, 47), White);
    // Row 57 (5A#) is a black key's: y 16 to 23.
    EXPECT_EQ(At(1, 16), Grey);
    EXPECT_EQ(At(1, 23), Grey);
    EXPECT_EQ(At(1, 24), White);
}

TEST_F(BoardSurfaceZoomTest, OverlaysSpanTheirColumnsAtTheZoom) {
    ZoomTo({CellScale(1024), CellScale()}, 100); // 64-pixel steps
    marks.SelStart = 101;
    marks.SelEnd = 102;
    marks.InsertPos = 104;
    Draw();
    // The selection from the grid line of step 101 to that of step 103, the marker over step 104
    // and the next grid line.
    EXPECT_EQ(At(64, 5), Blue);
    EXPECT_EQ(At(192, 5), Blue);
    EXPECT_EQ(At(193, 5), White);
    EXPECT_EQ(At(256, 5), Red);
    EXPECT_EQ(At(320, 5), Red);
    EXPECT_EQ(At(321, 5), White);
    Draw(true);
    EXPECT_EQ(At(63, 5), White);
    EXPECT_EQ(At(64, 5), 0xFF9B9BFF);
    EXPECT_EQ(At(192, 5), 0xFF9B9BFF);
    EXPECT_EQ(At(193, 5), White);
}

TEST_F(BoardSurfaceZoomTest, WholeSongShowsStepThousandInTheLastColumn) {
    view.FitToInnerSize(1920, 1017);
    view.ZoomToSteps(0, 1000);
    PutNote(0, 0, 0, 60);
    PutNote(0, 1000, 1000, 60);
    marks.InsertPos = 1000;
    Draw();
    const CellScale& columns = view.Cells().Columns;
    ASSERT_EQ(view.LastStep(), 1000);
    EXPECT_EQ(surface.Width(), columns.Edge(1001) + 1);
    // The marker over step 1000, up to the closing edge.
    EXPECT_EQ(At(columns.Edge(1000), 0), Red);
    EXPECT_EQ(At(columns.Edge(1001), 0), Red);
    marks.InsertPos = 500;
    Draw();
    // Cells under 3 pixels are all note: step 0's covers its beat line.
    const int y = view.Cells().Rows.Edge(60 - view.FirstRow()) + 8;
    EXPECT_EQ(At(0, 0), Beat);
    EXPECT_EQ(At(0, y), EditRed);
    EXPECT_EQ(At(columns.Edge(1) - 1, y), EditRed);
    EXPECT_EQ(At(columns.Edge(1), y), White);
    EXPECT_EQ(At(columns.Edge(1000) - 1, y), White);
    EXPECT_EQ(At(columns.Edge(1000), y), EditRed);
    EXPECT_EQ(At(columns.Edge(1001) - 1, y), EditRed);
}

TEST_F(BoardSurfaceZoomTest, CopiesAndTheCursorFollowTheZoomOfTheLastDrawing) {
    for (const CellGrid& cells :
         {CellGrid{CellScale(1024), CellScale(512)}, CellGrid{CellScale(29), CellScale(128)}}) {
        ZoomTo(cells);
        PutNote(0, 3, 8, 60);
        Draw();
        const QImage before = surface.MusicBox().copy();
        for (const int col : {-1, 0, 7, 20}) {
            surface.GetColumn(col);
            surface.DrawPlayCursor(col, col % 2 == 0);
            surface.PutColumn(col);
            ASSERT_EQ(surface.MusicBox(), before) << "column " << col;
        }
        // The cursor covers its column and the next grid line.
        surface.DrawPlayCursor(20, false);
        EXPECT_EQ(At(cells.Columns.Edge(20), 0), Green);
        EXPECT_EQ(At(cells.Columns.Edge(21), 0), Green);
        EXPECT_NE(At(cells.Columns.Edge(21) + 1, 0), Green);
        surface.PutColumn(20);
        // A row strip is the row but its last pixel row.
        const int top = cells.Rows.Edge(5);
        const int next = cells.Rows.Edge(6);
        surface.GetRow(5);
        surface.FillBox(0, top, 100, next - 1, Color{0, 255, 0});
        surface.PutRow(5);
        EXPECT_EQ(At(50, next - 2), before.pixel(50, next - 2));
        EXPECT_EQ(At(50, next - 1), Green);
    }
}

TEST_F(BoardSurfaceZoomTest, HighDensityZoomedBoardKeepsDevicePixelEdges) {
    ZoomTo({CellScale(48), CellScale(128)}); // 3 x 8 pixels
    surface.Resize(view.W(), view.H(), 2.0);
    PutNote(0, 1, 1, 60);
    marks.InsertPos = 1000;
    Draw();
    ASSERT_EQ(surface.MusicBox().width(), 2 * view.W());
    // The bar of board pixels 4 to 5, y 42 to 46: device pixels 8 to 11, 84 to 93.
    EXPECT_EQ(At(7, 88), White);
    EXPECT_EQ(At(8, 88), EditRed);
    EXPECT_EQ(At(11, 88), EditRed);
    EXPECT_EQ(At(12, 88), White);
    EXPECT_EQ(At(9, 83), White);
    EXPECT_EQ(At(9, 84), EditRed);
    EXPECT_EQ(At(9, 93), EditRed);
    EXPECT_EQ(At(9, 94), White);
}

} // namespace
} // namespace tolvane
