/*
 * Keeps the last reported step with its time and step length, and places a later moment by
 * rounding the elapsed time to whole steps, clamped to the grid.
 */
#include "playback/play_position.h"

#include "song/cell.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

void PlayPosition::StepSent(int step, TimePoint at, std::chrono::nanoseconds stepLength) {
    step_ = step;
    at_ = at;
    // A floor of 1 ns keeps the division in NearestStep from dividing by zero.
    stepLength_ = std::max(stepLength, std::chrono::nanoseconds(1));
}

std::optional<int> PlayPosition::NearestStep(TimePoint now) const {
    if (!step_) {
        return std::nullopt;
    }
    const double steps =
        std::chrono::duration<double>(now - at_) / std::chrono::duration<double>(stepLength_);
    const long long nearest = *step_ + std::llround(steps);
    return static_cast<int>(std::clamp<long long>(nearest, 0, LastGridStep));
}

} // namespace tolvane
