#pragma once

#include <QRect>

namespace tolvane {

// Design positions of the window's controls are kept in twips, 15 to a pixel.
constexpr int TwipsPerPixel = 15;

constexpr int Px(int twips) {
    return twips / TwipsPerPixel;
}

inline QRect TwipRect(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

} // namespace tolvane
