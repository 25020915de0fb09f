#include "song/swing.h"

#include <algorithm>

namespace tolvane {

std::int64_t SwingDelay(int step, int swing, std::int64_t stepLength) {
    if (step % 2 == 0) {
        return 0;
    }
    const std::int64_t late = std::clamp(swing, MinSwing, MaxSwing) - 50;
    // stepLength x late / 50, rounded; a step is far below 2^57 units, so nothing overflows.
    return (2 * stepLength * late + 50) / 100;
}

} // namespace tolvane
