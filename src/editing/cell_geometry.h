#pragma once

// The board's cells on screen: 16 x 16 pixels each at Actual Size; zoomed, a step is 1 to 64
// pixels wide and a row 8 to 32 pixels tall.
namespace tolvane {

inline constexpr int CellPixels = 16;

// The cell index of a board coordinate in pixels at Actual Size: rounded to the nearest whole pixel
// (halves to even), then divided by 16 truncating toward zero, so -5 gives 0 and -20 gives -1. The
// board's closing grid line gives one past the last visible cell; callers bound the result.
int CellIndexOfPixel(double pixel);

// How long a cell is along one axis of the board, in sixteenths of a pixel, so that a zoom that
// fits a song into the window need not make a cell a whole number of pixels. Cell k runs from
// pixel Edge(k), the grid line at its left (top), to Edge(k + 1) - 1; negative cells mirror the
// positive ones. At Actual Size (256 sixteenths) Edge(k) = 16 k and every rule below reduces to
// the fixed 16-pixel one.
class CellScale {
public:
    static constexpr int Actual = 256;
    static constexpr int PerPixel = 16;

    constexpr CellScale() = default;
    explicit constexpr CellScale(int sixteenths) : sixteenths_(sixteenths) {}

    constexpr int Sixteenths() const { return sixteenths_; }

    constexpr int Edge(int index) const { return index * sixteenths_ / PerPixel; }

    // The cell whose pixels hold a coordinate: rounded to the nearest whole pixel (halves to
    // even), then the cell that pixel is drawn in, truncating toward zero on the negative side as
    // CellIndexOfPixel does. Where cells are narrower than a pixel's worth of precision this is the
    // nearest cell. The closing grid line gives one past the last visible cell.
    int IndexAt(double pixel) const;

    // How many whole cells fit into `pixels` (truncated toward zero).
    constexpr int CellsIn(int pixels) const {
        return static_cast<int>(static_cast<long long>(pixels) * PerPixel / sixteenths_);
    }
    // The fewest pixels that hold `cells` whole cells.
    constexpr int PixelsFor(int cells) const {
        return (cells * sixteenths_ + PerPixel - 1) / PerPixel;
    }

    // A note's bar starts LeadGap pixels after its first cell's grid line and ends TrailGap pixels
    // before its last cell's end: 2 and 1 from 8 pixels on, so that notes that touch stay apart;
    // narrower cells give the bar more of themselves, and below 3 pixels all of it.
    constexpr int LeadGap() const {
        return sixteenths_ >= 8 * PerPixel ? 2 : (sixteenths_ >= 3 * PerPixel ? 1 : 0);
    }
    constexpr int TrailGap() const { return sixteenths_ >= 8 * PerPixel ? 1 : 0; }

    constexpr bool operator==(const CellScale&) const = default;

private:
    int sixteenths_ = Actual;
};

// A box of board pixels from (X1, Y1) to (X2, Y2), both corners included.
struct PixelBox {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;

    constexpr bool IsEmpty() const { return X1 > X2 || Y1 > Y2; }
    constexpr bool operator==(const PixelBox&) const = default;
};

// The cells of the board: view column c and view row r at the zoom of each axis.
struct CellGrid {
    CellScale Columns;
    CellScale Rows;

    // The bar of a note over view columns firstCol..lastCol in view row `row`. At Actual Size it is
    // 13 pixels high, from (16 firstCol + 2, 16 row + 2) to (16 lastCol + 14, 16 row + 14).
    constexpr PixelBox NoteBar(int firstCol, int lastCol, int row) const {
        return {Columns.Edge(firstCol) + Columns.LeadGap(), Rows.Edge(row) + Rows.LeadGap(),
                Columns.Edge(lastCol + 1) - 1 - Columns.TrailGap(),
                Rows.Edge(row + 1) - 1 - Rows.TrailGap()};
    }

    // The inside of a cell, within its grid lines: at Actual Size from (16 col + 1, 16 row + 1) to
    // (16 col + 15, 16 row + 15). Empty where the cell is a single pixel.
    constexpr PixelBox Inside(int col, int row) const {
        return {Columns.Edge(col) + 1, Rows.Edge(row) + 1, Columns.Edge(col + 1) - 1,
                Rows.Edge(row + 1) - 1};
    }

    constexpr bool operator==(const CellGrid&) const = default;
};

} // namespace tolvane
