#include "playback/hand_over.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace tolvane {
namespace {

TEST(HandOverTest, TakesTheNewestValueOnce) {
    HandOver<int> handOver;
    EXPECT_FALSE(handOver.Pending());
    EXPECT_EQ(handOver.Take(), std::nullopt);
    handOver.Publish(1);
    handOver.Publish(2);
    EXPECT_TRUE(handOver.Pending());
    EXPECT_EQ(handOver.Take(), 2);
    EXPECT_EQ(handOver.Take(), std::nullopt);
    handOver.Publish(3);
    EXPECT_EQ(handOver.Take(), 3);
    for (int i = 4; i < 10; ++i) {
        handOver.Publish(i);
        EXPECT_EQ(handOver.Take(), i);
    }
}

// Every value taken was published whole, and the values taken only ever grow: the consumer never
// sees a half-written value or an older one after a newer (ThreadSanitizer watches the buffers).
TEST(HandOverTest, AConsumerOnAnotherThreadSeesWholeValuesInOrder) {
    using Value = std::array<int, 8>;
    HandOver<Value> handOver;
    constexpr int Count = 20000;
    std::thread consumer([&handOver] {
        int last = -1;
        while (last < Count - 1) {
            if (const std::optional<Value> value = handOver.Take()) {
                for (const int part : *value) {
                    ASSERT_EQ(part, (*value)[0]);
                }
                ASSERT_GT((*value)[0], last);
                last = (*value)[0];
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (int i = 0; i < Count; ++i) {
        Value value;
        value.fill(i);
        handOver.Publish(value);
    }
    consumer.join();
    EXPECT_FALSE(handOver.Pending());
}

} // namespace
} // namespace tolvane
