#pragma once

#include <string>

namespace tolvane {

// The length of one step in milliseconds at `tempo` beats per minute: 1000 divided by the tempo
// in units of 15 beats per minute, rounded. Live play uses this value rather than the exact
// quarter of a beat, so it takes only 20 different values (1000 at 20 to 22, 50 at 293 to 300).
// A tempo outside 20..300 counts as the nearest end of that range.
int StepMsForTempo(int tempo);

// The text of the tempo label: the tempo in decimal digits, "120".
std::string TempoLabelText(int tempo);

} // namespace tolvane
