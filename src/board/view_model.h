#pragma once

#include "board/board_layout.h"
#include "board/zoom_ladder.h"
#include "editing/cell_geometry.h"

// Which part of the song grid the board shows, and the arithmetic that moves it: fitting the board
// to the window, the two scroll bars, the zoom, and the moves that play makes. Sizes and
// coordinates are in device-independent pixels; a cell is 16 x 16 of them at Actual Size.
namespace tolvane {

// The last step a view that leaves part of the grid out may show: step 1000 is only seen when the
// whole grid is in view, which takes a zoom narrower than Actual Size.
inline constexpr int LastViewStep = 999;
inline constexpr int LastViewRow = 127;

struct ScrollBarRange {
    int Min = 0;
    int Max = 0;
    int LargeChange = 1;
    int Value = 0;

    bool operator==(const ScrollBarRange&) const = default;
};

// What the scroll bars must show for the current view; SmallChange stays 1. A bar's value is the
// step (row) in the middle of the view.
struct ScrollBarSettings {
    ScrollBarRange Horizontal; // HScroll1
    ScrollBarRange Vertical;   // VScroll1

    bool operator==(const ScrollBarSettings&) const = default;
};

// The work a view change leaves to the window, in this order.
struct ViewChange {
    bool LayoutRuler = false;
    bool FillSideBar = false;
    bool DrawBoard = false;

    bool operator==(const ViewChange&) const = default;
};

// Where the play cursor goes after a step, and whether the view paged to get it there.
struct CursorPage {
    int CursorCol = 0;
    bool Paged = false;

    bool operator==(const CursorPage&) const = default;
};

// Invariants, kept by every member function: 0 <= ViewLastCol <= 999 at Actual Size and wider
// zooms, <= 1000 at narrower ones; 0 <= ViewLastRow <= 127; 0 <= FirstStep,
// LastStep = FirstStep + ViewLastCol <= max(999, ViewLastCol); 0 <= FirstRow,
// LastRow = FirstRow + ViewLastRow <= 127, HScrollBias = (ViewLastCol + 1) / 2 and
// VScrollBias = (ViewLastRow + 1) / 2; the zoom is held to HeldZoom. A new view is the start-up
// view: Actual Size, 40 columns by 25 rows, steps 0 to 39 and rows 55 to 79.
class ViewModel {
public:
    int ViewLastCol() const { return viewLastCol_; }
    int ViewLastRow() const { return viewLastRow_; }
    int HScrollBias() const { return hScrollBias_; }
    int VScrollBias() const { return vScrollBias_; }
    int FirstStep() const { return firstStep_; }
    int LastStep() const { return lastStep_; }
    int FirstRow() const { return firstRow_; }
    int LastRow() const { return lastRow_; }

    // Set by every scroll and resize: the board was repainted under a saved play-cursor column.
    bool BoardDirty() const { return boardDirty_; }
    void MarkBoardDirty() { boardDirty_ = true; }
    void ClearBoardDirty() { boardDirty_ = false; }

    // The zoom: the width of a step and the height of a row. Column j of the board begins at
    // x = Cells().Columns.Edge(j) and view row i at y = Cells().Rows.Edge(i).
    const CellGrid& Cells() const { return cells_; }

    // The board's size: one pixel more than its cells, for the closing grid lines.
    int W() const { return cells_.Columns.Edge(viewLastCol_ + 1) + 1; }
    int H() const { return cells_.Rows.Edge(viewLastRow_ + 1) + 1; }

    // The smallest inner (client) size of the window that holds exactly the current board, for
    // snapping the window around it.
    int SnapInnerWidth() const {
        return cells_.Columns.PixelsFor(viewLastCol_ + 1) + WidthBesideCells;
    }
    int SnapInnerHeight() const {
        return cells_.Rows.PixelsFor(viewLastRow_ + 1) + HeightBesideCells;
    }

    // The window's inner size changed (whole pixels): as many whole columns as fit into the width
    // less 70 and as many whole rows as fit into the height less 165, at least one of each and no
    // more than the grid holds. The first visible step and row stay unless the view would pass the
    // end of the grid; then it is pulled back. Sets BoardDirty; the window then sizes the surfaces,
    // sets the scroll bars, fills the side bar, lays out the ruler and draws the board.
    void FitToInnerSize(int innerWidth, int innerHeight);

    // A new zoom (held to HeldZoom), fitted to the inner size last given: the step under board
    // pixel `anchorX` and the row under `anchorY` stay under them as far as the grid's ends allow.
    // Sets BoardDirty; the window then does what FitToInnerSize leaves to it.
    void Zoom(const CellGrid& cells, double anchorX, double anchorY);

    // Whole Song: the widest step (up to 64 pixels, and no narrower than one pixel) at which steps
    // `first` to `last` all fit in the view, with `first` in its first column as far as the grid
    // allows. Rows keep their zoom. As Zoom for the rest.
    void ZoomToSteps(int first, int last);

    ScrollBarSettings ScrollBars() const;

    // Change or Scroll of the horizontal bar with its new value. The board is not redrawn when the
    // player moved the bar itself (`scrollByPlayer`): it repaints afterwards.
    ViewChange HScrollChanged(int value, bool scrollByPlayer = false);
    // Change or Scroll of the vertical bar with its new value.
    ViewChange VScrollChanged(int value);

    // Return to Start: the view shows the grid from step 0.
    void ShowFromFirstStep() { ShowFromStep(0); }

    // Before play: when `insertPos` lies outside the view, the view starts there, or as far right
    // as the grid allows. Returns whether the view moved; the window then sets the horizontal bar.
    bool MoveToStartPosition(int insertPos);

    // After a step was played: when `playStep` lies right of the view, the view starts there, or
    // as far right as the grid allows. Returns the cursor's visible column (negative when the view
    // was scrolled ahead of the play position) and whether the view paged.
    CursorPage PageToPlayStep(int playStep);

    // After a loop went back to `playStep`: when that lies outside the view on either side, the
    // view starts there, or as far right as the grid allows, so that the cursor is seen.
    CursorPage PageBackToPlayStep(int playStep);

private:
    void ShowFromStep(int step);
    void ShowFromRow(int row);
    // The last step the view may reach: the grid's last when the view holds all of it.
    int LastShownStep() const { return viewLastCol_ > LastViewStep ? viewLastCol_ : LastViewStep; }

    CellGrid cells_;
    int innerWidth_ = 710; // the inner size of the start-up view
    int innerHeight_ = 565;
    int viewLastCol_ = 39;
    int viewLastRow_ = 24;
    int hScrollBias_ = 20;
    int vScrollBias_ = 12;
    int firstStep_ = 0;
    int lastStep_ = 39;
    int firstRow_ = 55;
    int lastRow_ = 79;
    bool boardDirty_ = false;
};

} // namespace tolvane
