/*
 * Picks the Loop Play range from a complete selection or the start position; the count field is
 * left 0.
 */
#include "playback/loop_play.h"

#include <algorithm>

namespace tolvane {

std::optional<LoopRange> LoopPlayRange(int selFirst, int selLast, int insertPos, int songEnd) {
    if (selFirst >= 0 && selLast >= selFirst) {
        // A selection is held to the grid but not to the song: 990..1005 gives 990..1000.
        const int from = std::min(selFirst, LastGridStep);
        return LoopRange{from, std::clamp(selLast, from, LastGridStep), 0};
    }
    const int from = std::clamp(insertPos, 0, LastGridStep);
    if (from > songEnd) {
        return std::nullopt;
    }
    return LoopRange{from, std::min(songEnd, LastGridStep), 0};
}

} // namespace tolvane
