#pragma once

// The board's cells on screen: 16 x 16 pixels each.
namespace tolvane {

inline constexpr int CellPixels = 16;

// The cell index of a board coordinate in pixels: rounded to the nearest whole pixel (halves to
// even), then divided by 16 truncating toward zero, so -5 gives 0 and -20 gives -1. The board's
// closing grid line gives one past the last visible cell; callers bound the result.
int CellIndexOfPixel(double pixel);

} // namespace tolvane
