#pragma once

#include <string>
#include <vector>

namespace tolvane {

struct ViewModel;
class CellScale;

inline constexpr int StepsPerBeat = 4;
// Beat numbers stand at least this far apart, in pixels: room for three digits of the ruler's font.
inline constexpr int MinRulerLabelSpacing = 32;
inline constexpr int MaxBeatsPerRulerLabel = 16;

// One beat number above the board.
struct RulerLabel {
    // Left edge in window pixels: the beat line of the label's step plus BoardLeft.
    int Left = 0;
    std::string Caption;

    bool operator==(const RulerLabel&) const = default;
};

// Every how many beats a label stands at a step width: every beat where beats are 32 pixels apart
// or more (Actual Size), else every 2, 4, 8 or 16 beats, the fewest that keep labels that far
// apart (16 at the narrowest zooms).
int BeatsPerRulerLabel(const CellScale& columns);

// A label for every step in view that starts a labelled beat (a multiple of 4 at Actual Size), left
// to right, captioned with the beat number step / 4. Labels beyond the returned ones are hidden.
std::vector<RulerLabel> LayoutRuler(const ViewModel& view);

} // namespace tolvane
