#include "board/wheel_scroll.h"

namespace tolvane {

int NotchCount::Add(int units) {
    rest_ += units;
    const int notches = rest_ / UnitsPerNotch;
    rest_ -= notches * UnitsPerNotch;
    return notches;
}

WheelMove WheelScroll::Turn(int deltaX, int deltaY, bool shift, bool ctrl) {
    if (ctrl) {
        return {};
    }
    if (shift) {
        // Some systems turn the wheel with Shift into a horizontal one themselves.
        deltaX = deltaY != 0 ? deltaY : deltaX;
        deltaY = 0;
    }
    const int notchesX = notchesX_.Add(deltaX);
    const int notchesY = notchesY_.Add(deltaY);
    return {-RowsPerNotch * notchesY, -StepsPerNotch * notchesX};
}

} // namespace tolvane
