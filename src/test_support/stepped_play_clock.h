#pragma once

#include "playback/play_clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tolvane {

// A clock for window tests whose time moves only when the test advances it, so that the window's
// thread can act between two steps of play exactly as a user would. The play thread sleeps in
// WaitUntil until the test's Advance has brought the time to its deadline (or the transport wakes
// it). Times count in milliseconds from the clock's zero.
class SteppedPlayClock : public PlayClock {
public:
    using Ms = std::chrono::milliseconds;

    TimePoint Now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    long long NowMs() { return std::chrono::duration_cast<Ms>(Now() - TimePoint{}).count(); }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   TimePoint deadline) override {
        {
            std::lock_guard own(mutex_);
            waitMutex_ = lock.mutex();
            waitCondition_ = &wake;
            if (now_ >= deadline) {
                return;
            }
            parkedUntil_ = deadline;
            parked_ = true;
        }
        // The caller's mutex is held here, and Advance takes it before it wakes the caller: no
        // wake-up falls between this look at the time and the wait.
        wake.wait(lock);
        std::lock_guard own(mutex_);
        parked_ = false;
    }

    // Moves the time on and wakes the play thread to look at it.
    void Advance(Ms by) {
        std::mutex* waitMutex = nullptr;
        std::condition_variable* waitCondition = nullptr;
        {
            std::lock_guard own(mutex_);
            waitMutex = waitMutex_;
            waitCondition = waitCondition_;
        }
        if (waitMutex == nullptr) {
            std::lock_guard own(mutex_);
            now_ += by;
            return;
        }
        {
            std::lock_guard caller(*waitMutex);
            std::lock_guard own(mutex_);
            now_ += by;
        }
        waitCondition->notify_all();
    }

    // Whether the play thread sleeps until a time still to come: everything it did before has
    // been done (and handed to the window).
    bool WaitingForLaterTime() {
        std::lock_guard own(mutex_);
        return parked_ && parkedUntil_ > now_;
    }

    // The time the play thread waits for; meaningful while WaitingForLaterTime().
    long long ParkedUntilMs() {
        std::lock_guard own(mutex_);
        return std::chrono::duration_cast<Ms>(parkedUntil_ - TimePoint{}).count();
    }

private:
    std::mutex mutex_;
    TimePoint now_{};
    TimePoint parkedUntil_{};
    bool parked_ = false;
    std::mutex* waitMutex_ = nullptr;
    std::condition_variable* waitCondition_ = nullptr;
};

} // namespace tolvane
