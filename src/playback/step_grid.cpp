#include "playback/step_grid.h"

#include "playback/tempo.h"

namespace tolvane {

StepGrid::TimePoint StepGrid::NextDue(int tempo) const {
    if (tempo == originTempo_) {
        return origin_ + LengthOfSteps(steps_ + 1, tempo);
    }
    return lastDue_ + StepLength(tempo);
}

void StepGrid::StepSent(int tempo, TimePoint sent) {
    const TimePoint due = NextDue(tempo);
    const auto length = due - lastDue_;
    if (tempo != originTempo_) {
        origin_ = lastDue_;
        originTempo_ = tempo;
        steps_ = 0;
    }
    ++steps_;
    lastDue_ = due;
    if (sent - due >= length) {
        origin_ = sent;
        lastDue_ = sent;
        steps_ = 0;
    } else if (steps_ == tempo) {
        // `tempo` steps last 15 s to the nanosecond: the origin moves on without any rounding,
        // and the step count stays small.
        origin_ = due;
        steps_ = 0;
    }
}

} // namespace tolvane
