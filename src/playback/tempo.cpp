#include "playback/tempo.h"

#include "song/song.h"

#include <algorithm>

namespace tolvane {

namespace {
// A step at 1 beat per minute, in nanoseconds: 15 seconds.
constexpr long long StepAtOneBeatPerMinute = 15LL * 1000 * 1000 * 1000;
} // namespace

std::chrono::nanoseconds LengthOfSteps(long long steps, int tempo) {
    const long long clamped = std::clamp(tempo, MinTempo, MaxTempo);
    return std::chrono::nanoseconds((steps * StepAtOneBeatPerMinute + clamped / 2) / clamped);
}

std::chrono::nanoseconds StepLength(int tempo) {
    return LengthOfSteps(1, tempo);
}

std::string TempoLabelText(int tempo) {
    return std::to_string(tempo);
}

} // namespace tolvane
