#pragma once

#include "midi/short_message.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tolvane {

// Where the blocks of an audio stream fall in wall-clock time, so that a message due at a given
// time is applied at the block boundary nearest to it plus a fixed latency.
//
// The renderer reports each block as it is about to render it. No block is rendered earlier than
// the stream's place allows, but many later: the audio thread wakes late, a driver renders a
// whole period at once, a sound server asks for more while its buffer is low. So the anchor, the
// time block 0 would have been rendered, is the earliest that any block's render time less its
// place in the stream has been: jitter only ever delays a render, and leaves the anchor alone. An
// earlier render moves the anchor at once. A later one moves it only after a whole window in which
// every render came later: by the window's earliest when that is more than a stall (the stream fell
// behind and stays behind, as after an underrun), else by at most a slow clock drift.
//
// Used by the rendering thread alone.
class StreamAnchor {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr double WindowSeconds = 2.0;
    static constexpr double StallSeconds = 0.004;
    static constexpr double DriftPerSecond = 200e-6;

    StreamAnchor(double sampleRate, int blockFrames, std::chrono::nanoseconds latency);

    // Forgets the stream; the next block reported starts it afresh.
    void Reset() { started_ = false; }

    // Block `block` of the stream is about to be rendered, at `now`.
    void BlockStarts(std::int64_t block, TimePoint now);

    // The block whose start is nearest to `due` plus the latency: a message applied at its start
    // sounds the latency after it was due. Meaningful after the first BlockStarts.
    std::int64_t BlockFor(TimePoint due) const;

    double BlockSeconds() const { return blockSeconds_; }

private:
    double SecondsSinceOrigin(TimePoint t) const;

    const double blockSeconds_;
    const double latencySeconds_;
    const std::int64_t windowBlocks_;
    bool started_ = false;
    double origin_ = 0; // when the first block after a Reset was rendered, in seconds
    std::int64_t originBlock_ = 0;
    double anchor_ = 0;          // seconds after origin_ that block originBlock_ belongs to
    double windowEarliest_ = 0;  // the earliest render of the window under way, like anchor_
    std::int64_t windowEnd_ = 0; // the first block of the next window
};

// Timed messages on their way from the sending thread to the rendering thread: a ring of fixed
// size without locks, for one thread that pushes (at a time) and one that takes. The taker applies
// messages in the order they were pushed, each when it is due, and with a message that goes at
// once every message pushed before it.
class DueQueue {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    static constexpr std::size_t Capacity = 4096;

    // False when the queue is full.
    bool Push(ShortMessage message, TimePoint due);
    // A message for the next block, which takes every message pushed before it along; false when
    // the queue is full.
    bool PushNow(ShortMessage message);

    // True when every message pushed has been applied.
    bool Empty() const;

    // The taker: applies, in order, the messages at the front for which isDue(due) holds, and
    // every message pushed before one that goes at once.
    template <typename IsDue, typename Apply> void Take(IsDue isDue, Apply apply) {
        std::uint64_t head = head_.load(std::memory_order_relaxed);
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        const std::uint64_t urgent = urgentEnd_.load(std::memory_order_acquire);
        while (head != tail) {
            const Entry& entry = ring_[head % Capacity];
            if (head >= urgent && !isDue(entry.Due)) {
                break;
            }
            apply(entry.Message);
            ++head;
            head_.store(head, std::memory_order_release);
        }
    }

    // Drops every message; only while nothing takes.
    void Clear();

private:
    struct Entry {
        ShortMessage Message = 0;
        TimePoint Due{};
    };
    bool PushEntry(ShortMessage message, TimePoint due, bool now);

    std::array<Entry, Capacity> ring_{};
    std::atomic<std::uint64_t> head_{0};      // the next entry to apply; written by the taker
    std::atomic<std::uint64_t> tail_{0};      // the next entry to fill; written by the pusher
    std::atomic<std::uint64_t> urgentEnd_{0}; // entries before this one go at once
};

} // namespace tolvane
