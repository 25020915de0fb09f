#include "board/wheel_zoom.h"

namespace tolvane {

ZoomTurn WheelZoom::Turn(int deltaX, int deltaY, bool shift) {
    if (shift) {
        // Some systems turn the wheel with Shift into a horizontal one themselves.
        return {0, rows_.Add(deltaY != 0 ? deltaY : deltaX)};
    }
    return {steps_.Add(deltaY), 0};
}

} // namespace tolvane
