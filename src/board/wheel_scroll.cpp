#include "board/wheel_scroll.h"

namespace tolvane {

WheelMove WheelScroll::Turn(int deltaX, int deltaY, bool shift, bool ctrl) {
    if (ctrl) {
        return {};
    }
    if (shift) {
        // Some systems turn the wheel with Shift into a horizontal one themselves.
        deltaX = deltaY != 0 ? deltaY : deltaX;
        deltaY = 0;
    }
    restX_ += deltaX;
    restY_ += deltaY;
    const int notchesX = restX_ / UnitsPerNotch;
    const int notchesY = restY_ / UnitsPerNotch;
    restX_ -= notchesX * UnitsPerNotch;
    restY_ -= notchesY * UnitsPerNotch;
    return {-RowsPerNotch * notchesY, -StepsPerNotch * notchesX};
}

} // namespace tolvane
