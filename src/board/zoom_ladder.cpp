/*
 * Moves a zoom along a sorted ladder of sixteenths, holds any zoom to the drawable range, and
 * finds the span of steps holding notes on shown tracks.
 */
#include "board/zoom_ladder.h"

#include <algorithm>
#include <cstddef>

namespace tolvane {

CellScale StepThroughZoom(std::span<const int> ladder, CellScale scale, int notches) {
    int sixteenths = scale.Sixteenths();
    const int places = static_cast<int>(ladder.size());
    notches = std::clamp(notches, -places, places);
    for (; notches > 0; --notches) {
        // upper_bound finds the first place strictly wider, so 29 (between places, below 32) goes
        // to 32, while 1024, the last place, stays.
        const auto wider = std::upper_bound(ladder.begin(), ladder.end(), sixteenths);
        sixteenths = wider == ladder.end() ? sixteenths : *wider;
    }
    for (; notches < 0; ++notches) {
        // lower_bound minus one is the last place strictly narrower; when there is none, as for
        // 29, the scale stays.
        const auto narrower = std::lower_bound(ladder.begin(), ladder.end(), sixteenths);
        sixteenths = narrower == ladder.begin() ? sixteenths : *(narrower - 1);
    }
    return CellScale(sixteenths);
}

CellGrid HeldZoom(const CellGrid& cells) {
    constexpr int pixel = CellScale::PerPixel;
    const int width = std::clamp(cells.Columns.Sixteenths(), NarrowestStepWidth, StepWidths.back());
    const int height = std::clamp(cells.Rows.Sixteenths(), RowHeights.front(), RowHeights.back());
    // Rows round to the nearest pixel: 250 sixteenths become (250 + 8) / 16 * 16 = 256.
    return {CellScale(width), CellScale((height + pixel / 2) / pixel * pixel)};
}

std::optional<UsedSteps> FindUsedSteps(const Song& song, const TrackSet& hidden) {
    std::optional<UsedSteps> used;
    for (int t = 0; t < TrackCount; ++t) {
        if (hidden[static_cast<std::size_t>(t)]) {
            continue;
        }
        const auto& cells = song.NoteGrid[static_cast<std::size_t>(t)];
        const auto first = std::find_if(cells.begin(), cells.end(), HoldsNote);
        if (first == cells.end()) {
            continue;
        }
        const auto last = std::find_if(cells.rbegin(), cells.rend(), HoldsNote);
        const int firstStep = static_cast<int>(first - cells.begin());
        // rend() - last counts the cells up to and including the last note, so one less is its
        // index.
        const int lastStep = static_cast<int>(cells.rend() - last) - 1;
        used = used ? UsedSteps{std::min(used->First, firstStep), std::max(used->Last, lastStep)}
                    : UsedSteps{firstStep, lastStep};
    }
    return used;
}

} // namespace tolvane
