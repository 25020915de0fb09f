/*
 * Implements StreamAnchor's mapping between blocks and wall-clock time, and the pushing side of
 * DueQueue. BlockStarts keeps anchor_ at the smallest lateness seen and revises it once per
 * window. BlockFor inverts that mapping for a due time. The pusher fills an entry before releasing
 * tail_, and PushNow also moves urgentEnd_ past the entry.
 */
#include "midi/block_timing.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

// At 44100 Hz with 64 frames a block lasts about 1.451 ms, so a 2 s window is llround(1378.125) =
// 1378 blocks. A block longer than the window still gives 1.
StreamAnchor::StreamAnchor(double sampleRate, int blockFrames, std::chrono::nanoseconds latency)
    : blockSeconds_(blockFrames / sampleRate),
      latencySeconds_(std::chrono::duration<double>(latency).count()),
      windowBlocks_(std::max<std::int64_t>(1, std::llround(WindowSeconds / blockSeconds_))) {}

namespace {
// Through double, so that no time point, however far off, overflows a subtraction.
double Seconds(StreamAnchor::TimePoint t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}
} // namespace

double StreamAnchor::SecondsSinceOrigin(TimePoint t) const {
    return Seconds(t) - origin_;
}

void StreamAnchor::BlockStarts(std::int64_t block, TimePoint now) {
    if (!started_) {
        started_ = true;
        origin_ = Seconds(now);
        originBlock_ = block;
        anchor_ = 0;
        windowEarliest_ = 0;
        windowEnd_ = block + windowBlocks_;
        return;
    }
    // early is how late this block came against its nominal place. For example, block
    // originBlock_+10 of 1 ms blocks rendered 15 ms after origin gives 5 ms.
    const double early =
        SecondsSinceOrigin(now) - static_cast<double>(block - originBlock_) * blockSeconds_;
    anchor_ = std::min(anchor_, early);
    windowEarliest_ = std::min(windowEarliest_, early);
    if (block < windowEnd_) {
        return;
    }
    // behind is how much later than the anchor every render of the finished window came. Above 4
    // ms the anchor jumps to it; otherwise the anchor creeps by at most 200e-6 * 2 = 0.4 ms per
    // window.
    const double behind = windowEarliest_ - anchor_;
    if (behind > StallSeconds) {
        anchor_ = windowEarliest_;
    } else if (behind > 0) {
        anchor_ += std::min(behind, DriftPerSecond * WindowSeconds);
    }
    windowEarliest_ = early;
    windowEnd_ = block + windowBlocks_;
}

std::int64_t StreamAnchor::BlockFor(TimePoint due) const {
    // Far-off times (a default time point, say) are held to a day either way of the stream.
    constexpr double Limit = 86400.0;
    const double seconds = std::clamp(SecondsSinceOrigin(due), -Limit, Limit);
    // For example, with 1 ms blocks, anchor 0 and 8 ms of latency, a message due 20.4 ms after
    // origin gives llround(28.4), which is originBlock_ + 28.
    return originBlock_ + std::llround((seconds + latencySeconds_ - anchor_) / blockSeconds_);
}

bool DueQueue::Push(ShortMessage message, TimePoint due) {
    return PushEntry(message, due, false);
}

bool DueQueue::PushNow(ShortMessage message) {
    return PushEntry(message, TimePoint{}, true);
}

bool DueQueue::PushEntry(ShortMessage message, TimePoint due, bool now) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    // tail - head counts the entries not yet taken. The acquire load pairs with the taker's
    // release, so a slot is reused only after its entry was applied.
    if (tail - head_.load(std::memory_order_acquire) >= Capacity) {
        return false;
    }
    ring_[tail % Capacity] = Entry{message, due};
    // The release makes the entry's contents visible before the taker can see the new tail.
    tail_.store(tail + 1, std::memory_order_release);
    if (now) {
        urgentEnd_.store(tail + 1, std::memory_order_release);
    }
    return true;
}

bool DueQueue::Empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_relaxed);
}

void DueQueue::Clear() {
    head_.store(tail_.load(std::memory_order_relaxed), std::memory_order_release);
}

} // namespace tolvane
