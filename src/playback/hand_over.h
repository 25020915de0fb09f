#pragma once

#include <array>
#include <atomic>
#include <optional>

namespace tolvane {

// A value handed from one thread to another without either ever waiting: the producer publishes
// a whole new value whenever it likes, the consumer takes the newest one published since its last
// take, if any; values published in between are passed over. Neither side can fill it up.
//
// Three buffers: the producer writes into its own, then swaps it with the one in the middle; the
// consumer swaps its own with the middle one when that holds a fresh value. One producer thread
// and one consumer thread at a time (a side may change threads when the other side's thread has
// been joined in between).
template <typename T> class HandOver {
public:
    // The producer's side.
    void Publish(const T& value) {
        buffers_[back_] = value;
        back_ = middle_.exchange(back_ | Fresh, std::memory_order_acq_rel) & IndexBits;
    }

    // The consumer's side: the newest value published since the last Take.
    std::optional<T> Take() {
        if (!Pending()) {
            return std::nullopt;
        }
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & IndexBits;
        return buffers_[front_];
    }

    // Whether a value waits to be taken; either side may ask.
    bool Pending() const { return (middle_.load(std::memory_order_acquire) & Fresh) != 0; }

private:
    static constexpr int IndexBits = 3;
    static constexpr int Fresh = 4;

    std::array<T, 3> buffers_{};
    std::atomic<int> middle_{1};
    int back_ = 0;  // the producer's buffer
    int front_ = 2; // the consumer's buffer
};

} // namespace tolvane
