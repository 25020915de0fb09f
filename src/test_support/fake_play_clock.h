#pragma once

#include "playback/play_clock.h"

#include <chrono>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tolvane {

// A clock for tests whose time moves only when the play thread waits: each wait jumps straight to
// its deadline, or to the next scheduled action if that comes first, so a whole play runs at once
// and every message has an exact time. Actions run on the waiting thread with the wait's lock
// released, as if another thread had acted during the wait.
class FakePlayClock : public PlayClock {
public:
    using Ms = std::chrono::milliseconds;

    TimePoint Now() override { return now_; }

    // Milliseconds since the clock's zero.
    long long NowMs() const { return std::chrono::duration_cast<Ms>(now_ - TimePoint{}).count(); }

    // Schedules `action` at `when` after the clock's zero. Call before play starts.
    void At(std::chrono::nanoseconds when, std::function<void()> action) {
        actions_.emplace(TimePoint{} + when, std::move(action));
    }

    // Waits that reach their deadline wake up late by these amounts, one after another, as a busy
    // machine would wake the play thread.
    void WakeLate(std::vector<Ms> lateness) {
        lateness_ = std::move(lateness);
        nextLate_ = 0;
    }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                   TimePoint deadline) override {
        TimePoint next = deadline;
        if (!actions_.empty() && actions_.begin()->first < next) {
            next = actions_.begin()->first;
        } else if (nextLate_ < lateness_.size()) {
            next += lateness_[nextLate_++];
        }
        if (next > now_) {
            now_ = next;
        }
        while (!actions_.empty() && actions_.begin()->first <= now_) {
            auto action = std::move(actions_.begin()->second);
            actions_.erase(actions_.begin());
            lock.unlock();
            action();
            lock.lock();
        }
    }

private:
    TimePoint now_{};
    std::vector<Ms> lateness_;
    std::size_t nextLate_ = 0;
    std::multimap<TimePoint, std::function<void()>> actions_;
};

} // namespace tolvane
