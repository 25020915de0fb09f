#pragma once

#include "editing/cell_geometry.h"
#include "song/song.h"

#include <array>
#include <optional>
#include <span>

// The board's zoom: how wide a step and how tall a row are drawn, in sixteenths of a pixel, the
// places Zoom In and Zoom Out step through, and the limits that any zoom is held to.
namespace tolvane {

// Zoom In and Zoom Out: steps 2 to 64 pixels wide, rows 8 to 32 pixels tall; 16 is Actual Size.
inline constexpr std::array<int, 11> StepWidths{32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};
inline constexpr std::array<int, 7> RowHeights{128, 160, 192, 256, 320, 384, 512};

// Whole Song may go narrower than Zoom Out does, down to a pixel a step, so that a window narrower
// than 2,002 pixels (a full HD one) still shows all 1,001 steps.
inline constexpr int NarrowestStepWidth = CellScale::PerPixel;

// `notches` places on from `scale` along a ladder: a positive count towards wider cells, a negative
// one towards narrower. A scale between two places (Whole Song's) first goes to the next place in
// that direction; at either end of the ladder the scale stays.
// `ladder` is in increasing order.
CellScale StepThroughZoom(std::span<const int> ladder, CellScale scale, int notches);

// Any zoom, from the settings file as well, held to what the board can draw: steps from 1 to 64
// pixels wide, rows a whole number of pixels from 8 to 32.
CellGrid HeldZoom(const CellGrid& cells);

struct UsedSteps {
    int First = 0;
    int Last = 0;

    bool operator==(const UsedSteps&) const = default;
};

// The first and the last step that hold a note on a track not in `hidden`; none when there is no
// such note.
std::optional<UsedSteps> FindUsedSteps(const Song& song, const TrackSet& hidden);

} // namespace tolvane
