#pragma once

#include <chrono>
#include <string>

namespace tolvane {

// A step is a sixteenth note, a quarter of a beat: at `tempo` beats per minute it lasts exactly
// 15000 / tempo milliseconds, a fraction of a millisecond at most tempos (154.639... ms at 97).
// Live play, Loop Play, --play and the audio export all keep to that length; nothing in them
// needs a step in whole milliseconds, so there is no such value (a whole-millisecond step would
// play 100 beats per minute at 105.6). A tempo outside 20..300 counts as the nearest end of that
// range.

// The length of `steps` steps (0 or more, fewer than 600 million) at `tempo`: steps x 15000 /
// tempo ms, rounded once to the nearest nanosecond, so that it carries no rounding of each step.
std::chrono::nanoseconds LengthOfSteps(long long steps, int tempo);

// The length of one step at `tempo`: LengthOfSteps(1, tempo).
std::chrono::nanoseconds StepLength(int tempo);

// The text of the tempo label: the tempo in decimal digits, "120".
std::string TempoLabelText(int tempo);

} // namespace tolvane
