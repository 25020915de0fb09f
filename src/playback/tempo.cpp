#include "playback/tempo.h"

#include "song/song.h"

#include <algorithm>

namespace tolvane {

int StepMsForTempo(int tempo) {
    const int clamped = std::clamp(tempo, MinTempo, MaxTempo);
    // tempo / 15 rounded to the nearest integer; with an odd divisor no integer tempo falls on a
    // half, so the rounding of halves never comes into play.
    const int units = (clamped + 7) / 15;
    return 1000 / units;
}

std::string TempoLabelText(int tempo) {
    return std::to_string(tempo);
}

} // namespace tolvane
