#pragma once

#include "board/wheel_scroll.h"

namespace tolvane {

// How many places along the zoom's ladders the wheel moves: positive towards wider steps (taller
// rows), negative towards narrower (shorter) ones.
struct ZoomTurn {
    int Steps = 0;
    int Rows = 0;

    bool operator==(const ZoomTurn&) const = default;
};

// The mouse wheel over the board with Ctrl: a notch away from the user zooms in one place, a notch
// towards the user zooms out; with Shift as well it zooms the rows instead of the steps. Parts of a
// notch add up as they do for scrolling.
class WheelZoom {
public:
    ZoomTurn Turn(int deltaX, int deltaY, bool shift);

private:
    NotchCount steps_;
    NotchCount rows_;
};

} // namespace tolvane
