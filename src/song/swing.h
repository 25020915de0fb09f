#pragma once

#include <cstdint>

namespace tolvane {

// Swing, in percent of a pair of steps that the first step takes: 50 plays straight, 66 about a
// triplet shuffle, 75 a dotted one.
inline constexpr int MinSwing = 50;
inline constexpr int MaxSwing = 75;
inline constexpr int DefaultSwing = 50;

constexpr bool IsSwing(int swing) {
    return swing >= MinSwing && swing <= MaxSwing;
}

// How late step `step` sounds at `swing` percent, in the unit `stepLength` is counted in
// (nanoseconds, ticks, ...): nothing for an even step, (swing - 50) / 50 of a step for an odd one,
// rounded to the nearest unit, halves up. A swing outside 50..75 counts as the nearest end; the
// grid itself does not move, so a late step never delays the steps after it.
//
// Live play, Loop Play, the command-line play, the audio export and the MIDI export all place
// their odd steps with this one rule.
std::int64_t SwingDelay(int step, int swing, std::int64_t stepLength);

} // namespace tolvane
