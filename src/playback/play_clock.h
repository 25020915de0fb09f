#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tolvane {

// The time source and the waiting of the play thread, so that tests can run a whole play in
// virtual time.
class PlayClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~PlayClock() = default;

    // A monotonic time.
    virtual TimePoint Now() = 0;

    // Blocks on `wake`, with `lock` released, until `deadline` has passed or `wake` is notified.
    // It may return early for no reason; the caller looks at the time and its flags again.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           TimePoint deadline) = 0;
};

// The real clock: std::chrono::steady_clock and a timed condition wait, so the waiting thread
// sleeps until its deadline instead of polling.
class SteadyPlayClock : public PlayClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline) override {
        wake.wait_until(lock, deadline);
    }
};

} // namespace tolvane
