#pragma once

#include <chrono>
#include <optional>

namespace tolvane {

// Where play is between the reports of its steps: the step last reported, when it was reported
// and how long a step lasts, so that a moment in between is placed on the nearest step.
class PlayPosition {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    void StepSent(int step, TimePoint at, std::chrono::nanoseconds stepLength);
    void Clear() { step_.reset(); }

    // The step nearest `now` (0..1000); none before the first report.
    std::optional<int> NearestStep(TimePoint now) const;

private:
    std::optional<int> step_;
    TimePoint at_{};
    std::chrono::nanoseconds stepLength_{1};
};

} // namespace tolvane
