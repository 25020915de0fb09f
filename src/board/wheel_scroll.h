#pragma once

namespace tolvane {

// Wheel units gathered into whole notches: fine-grained wheels send parts of a notch (120 units a
// notch), which add up until they make a whole one; what is left waits for the next turn.
class NotchCount {
public:
    static constexpr int UnitsPerNotch = 120;

    // The whole notches the units complete, signed as the units are.
    int Add(int units);

private:
    int rest_ = 0;
};

// How far the board's scroll bars move for the mouse wheel over the board.
struct WheelMove {
    int Rows = 0;  // added to the vertical bar's value
    int Steps = 0; // added to the horizontal bar's value

    bool operator==(const WheelMove&) const = default;
};

// The mouse wheel over the board: the vertical wheel scrolls three rows a notch, a horizontal
// wheel or the vertical wheel with Shift four steps (one beat) a notch; turning away from the user
// (or to the left) moves up (or back). With Ctrl the wheel does not scroll: it zooms (WheelZoom).
// Fine-grained wheels send parts of a notch, which add up until they make a whole one.
class WheelScroll {
public:
    static constexpr int UnitsPerNotch = NotchCount::UnitsPerNotch;
    static constexpr int RowsPerNotch = 3;
    static constexpr int StepsPerNotch = 4;

    WheelMove Turn(int deltaX, int deltaY, bool shift, bool ctrl);

private:
    NotchCount notchesX_;
    NotchCount notchesY_;
};

} // namespace tolvane
