#pragma once

#include <chrono>

namespace tolvane {

// The due times of play's steps on the song's grid. Each step is due one step length (15000 /
// tempo ms, exactly) after the step before it, at the tempo read while it is awaited, so that a
// change of tempo applies already to the step being waited for. While the tempo stays the same,
// the k-th step since its last change is placed k steps from that change, computed in one piece:
// no rounding adds up however long play lasts.
//
// A step that went out a whole step late or more (the machine stalled) starts the grid again from
// its send, so that missed steps are never caught up in a burst.
class StepGrid {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // The grid of a play that started at `start`: the first step is due one step later.
    explicit StepGrid(TimePoint start) : origin_(start), lastDue_(start) {}

    // When the next step is due at `tempo` beats per minute.
    TimePoint NextDue(int tempo) const;

    // The next step, due at NextDue(tempo), went out at `sent`.
    void StepSent(int tempo, TimePoint sent);

private:
    TimePoint origin_;    // where the steps at originTempo_ count from
    int originTempo_ = 0; // none yet
    long long steps_ = 0; // the steps due since origin_
    TimePoint lastDue_;   // the due time of the last step sent, or the start
};

} // namespace tolvane
