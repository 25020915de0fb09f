#pragma once

#include "editing/cell_geometry.h"

// Which part of the song grid the board shows, and the arithmetic that moves it: fitting the board
// to the window, the two scroll bars, and the moves that play makes. Sizes and coordinates are in
// device-independent pixels; a cell is 16 x 16 of them.
namespace tolvane {

inline constexpr int LastViewStep = 999; // step 1000 of the grid is never shown
inline constexpr int LastViewRow = 127;

// Distance from the window's left edge to the board's, where the ruler labels are placed from.
inline constexpr int RulerLeft = 40;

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

// Invariants, kept by every member function: 0 <= ViewLastCol <= 999, 0 <= ViewLastRow <= 127,
// 0 <= FirstStep, LastStep = FirstStep + ViewLastCol <= 999, 0 <= FirstRow,
// LastRow = FirstRow + ViewLastRow <= 127, HScrollBias = (ViewLastCol + 1) / 2 and
// VScrollBias = (ViewLastRow + 1) / 2.
struct ViewModel {
    int ViewLastCol = 39;
    int ViewLastRow = 24;
    int HScrollBias = 20;
    int VScrollBias = 12;
    int FirstStep = 0;
    int LastStep = 39;
    int FirstRow = 55;
    int LastRow = 79;
    // Set by every scroll and resize: the board was repainted under a saved play-cursor column.
    bool BoardDirty = false;
    // Set by a caller that moves the horizontal bar itself and repaints afterwards.
    bool ScrollByPlayer = false;

    // The board's size: one pixel more than its cells, for the closing grid lines.
    int W() const { return CellPixels * (ViewLastCol + 1) + 1; }
    int H() const { return CellPixels * (ViewLastRow + 1) + 1; }

    // The smallest inner (client) size of the window that holds exactly the current board, for
    // snapping the window around it.
    int SnapInnerWidth() const { return W() + 69; }
    int SnapInnerHeight() const { return H() + 164; }

    // The window's inner size changed (whole pixels): as many whole columns as fit into the width
    // less 70 and as many whole rows as fit into the height less 165, at least one of each and no
    // more than the grid holds. The first visible step and row stay unless the view would pass the
    // end of the grid; then it is pulled back. Sets BoardDirty; the window then sizes the surfaces,
    // sets the scroll bars, fills the side bar, lays out the ruler and draws the board.
    void FitToInnerSize(int innerWidth, int innerHeight);

    ScrollBarSettings ScrollBars() const;

    // Change or Scroll of the horizontal bar with its new value. The board is not redrawn while
    // ScrollByPlayer is set.
    ViewChange HScrollChanged(int value);
    // Change or Scroll of the vertical bar with its new value.
    ViewChange VScrollChanged(int value);

    // Before play: when `insertPos` lies outside the view, the view starts there, or as far right
    // as the grid allows. Returns whether the view moved; the window then sets the horizontal bar.
    bool MoveToStartPosition(int insertPos);

    // After a step was played: when `playStep` lies right of the view, the view starts there, or
    // as far right as the grid allows. Returns the cursor's visible column (negative when the view
    // was scrolled ahead of the play position) and whether the view paged.
    CursorPage PageToPlayStep(int playStep);

private:
    void ShowFromStep(int step);
    void ShowFromRow(int row);
};

} // namespace tolvane
