#pragma once

#include <string>
#include <vector>

namespace tolvane {

struct ViewModel;

// One beat number above the board.
struct RulerLabel {
    // Left edge in window pixels: the beat line of the label's step plus BoardLeft.
    int Left = 0;
    std::string Caption;

    bool operator==(const RulerLabel&) const = default;
};

// A label for every step in view that starts a beat (a multiple of 4), left to right, captioned
// with the beat number step / 4. Labels beyond the returned ones are hidden.
std::vector<RulerLabel> LayoutRuler(const ViewModel& view);

} // namespace tolvane
