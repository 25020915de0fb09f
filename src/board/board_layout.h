#pragma once

// Where the board and the widgets that follow it stand in the window's client area, in pixels,
// and how much of the window the board's cells cannot use. Every other size is derived from these.
namespace tolvane {

// The board's top left corner. The ruler's labels are measured from the same left edge.
inline constexpr int BoardLeft = 40;
inline constexpr int BoardTop = 136;

// The beat ruler above the board, and the black square left of it.
inline constexpr int RulerTop = 120;
inline constexpr int RulerHeight = 17;
inline constexpr int RulerLabelWidth = 33;

// The row names left of the board.
inline constexpr int SideBarLeft = 8;
inline constexpr int SideBarWidth = 33;

// The board's scroll bars stand this far off its right and bottom edges.
inline constexpr int ScrollBarGap = 3;
inline constexpr int ScrollBarThickness = 17;

// The inner width (height) that holds no column (row): the board gets (inner width - 70) / 16
// columns and (inner height - 165) / 16 rows.
inline constexpr int WidthBesideCells = 70;
inline constexpr int HeightBesideCells = 165;

// The outer size below which a window that is not maximized is not made.
inline constexpr int MinimumOuterWidth = 718;
inline constexpr int MinimumOuterHeight = 325;

struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const PixelRect&) const = default;
};

// The places of the board and of everything sized with it, for a board of W x H pixels.
struct BoardLayout {
    PixelRect MusicBox;      // the board
    PixelRect TopBarOverlay; // the strip over the ruler that takes clicks
    PixelRect Shape1;        // the outline around the row names and the board
    PixelRect Shape2;        // the black strip behind the ruler, over the vertical bar's column
    PixelRect SideBar;       // the row names, down to the bottom of the horizontal bar
    PixelRect HScroll1;
    PixelRect VScroll1;

    bool operator==(const BoardLayout&) const = default;
};

constexpr BoardLayout LayoutAroundBoard(int W, int H) {
    const int boardRight = BoardLeft + W;
    const int boardBottom = BoardTop + H;
    const int vScrollLeft = boardRight + ScrollBarGap;
    const int hScrollTop = boardBottom + ScrollBarGap;
    return {
        .MusicBox = {BoardLeft, BoardTop, W, H},
        .TopBarOverlay = {BoardLeft, RulerTop, W - 1, RulerHeight},
        .Shape1 = {SideBarLeft, BoardTop, boardRight + 2 - SideBarLeft, H + 2},
        .Shape2 = {BoardLeft, RulerTop, vScrollLeft + ScrollBarThickness - BoardLeft, RulerHeight},
        .SideBar = {SideBarLeft, BoardTop, SideBarWidth,
                    hScrollTop + ScrollBarThickness - BoardTop},
        .HScroll1 = {BoardLeft, hScrollTop, W + 2, ScrollBarThickness},
        .VScroll1 = {vScrollLeft, BoardTop, ScrollBarThickness, H},
    };
}

} // namespace tolvane
