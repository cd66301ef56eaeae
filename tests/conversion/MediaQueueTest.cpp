// The bounded queue between a decoder thread and the conversion worker: order, bounds, and the
// producer's wait for room, which a pop or a stop ends.

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/MediaQueue.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

// Stores the low byte of the time as the payload, so a slot can be checked against its own time.
// The byte is a local that is gone on return, so the queue must have copied it by then.
bool PushNumber(MediaQueue& queue, int64_t time)
{
    const uint8_t byte = static_cast<uint8_t>(time);
    return queue.Push(1, 2, time, &byte, 1);
}

TEST(MediaQueue, KeepsOrderAcrossTheRingsEndAndRefusesWhatDoesNotFit)
{
    // Four slots of eight bytes each.
    MediaQueue queue(4, 8);
    std::vector<int64_t> taken;
    // Three rounds through a ring of four: the indexes wrap.
    for (int64_t next = 1; next <= 12;) {
        while (queue.Count() < queue.capacity) ASSERT_TRUE(PushNumber(queue, next++));
        // The refused item must leave no trace: 99 may not turn up in taken.
        EXPECT_FALSE(PushNumber(queue, 99)) << "full";
        for (int i = 0; i < 4; ++i) {
            const MediaSlot& head = *queue.Front();
            EXPECT_EQ(head.data[0], static_cast<uint8_t>(head.time)) << "the slot holds its own item";
            EXPECT_EQ(head.first, 1);
            EXPECT_EQ(head.size, 1);
            taken.push_back(head.time);
            queue.Pop();
        }
    }
    std::vector<int64_t> expected;
    for (int64_t t = 1; t <= 12; ++t) expected.push_back(t);
    EXPECT_EQ(taken, expected);

    // Nine bytes against a slot of eight; the queue is empty here, so size alone is the reason for
    // the refusal.
    const std::vector<uint8_t> big(9);
    EXPECT_FALSE(queue.Push(1, 1, 20, big.data(), big.size())) << "larger than a slot";
    EXPECT_EQ(queue.Count(), 0);

    ASSERT_TRUE(PushNumber(queue, 30));
    queue.Reset();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.SlotData(0)[0], 0) << "a reset queue reads as zeros";
    ASSERT_TRUE(PushNumber(queue, 31));
    EXPECT_EQ(queue.Front()->time, 31) << "a reset queue starts from its first slot";
}

TEST(MediaQueue, AProducerWaitsForRoomUntilTheQueueIsDownToAQuarterAStopOrTheWorkersEnd)
{
    enum Release { kPop, kStop, kClose };
    struct Case {
        const char* what;
        Release release;
    };
    for (const Case& c : {Case{"a pop", kPop}, Case{"a stop", kStop}, Case{"the worker gone", kClose}}) {
        SCOPED_TRACE(c.what);
        MediaQueue queue(4, 8);
        // Declared before the futures below, as the queue is: a future from std::async waits for
        // its thread when destroyed, so both still exist while the producer runs.
        std::atomic<int32_t> stop{0};
        for (int64_t t = 1; t <= 2; ++t) ASSERT_TRUE(PushNumber(queue, t));
        // Half full: no wait.
        queue.WaitForRoom(stop);
        // Three of four slots are now taken, which is past the half where waiting begins.
        ASSERT_TRUE(PushNumber(queue, 3));
        auto waiting = std::async(std::launch::async, [&] { queue.WaitForRoom(stop); });
        EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "more than half full: it waits";
        if (c.release == kStop) {
            // The flag is set before the wake-up, so a producer that wakes finds it.
            stop = 1;
            queue.Interrupt();
        } else if (c.release == kClose) {
            queue.Close();
        } else {
            queue.Pop();
            EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout)
                << "one slot free: it waits on, rather than taking turns with the worker item by item";
            // This leaves one item of four, the quarter at which the producer goes on; at two it
            // was still waiting.
            queue.Pop();
        }
        EXPECT_EQ(waiting.wait_for(5s), std::future_status::ready);
        if (c.release == kClose) {
            // Closing ends waits for good until a reset. The reset also drops the three items
            // still queued, which makes room for the next three.
            queue.Reset();
            for (int64_t t = 1; t <= 3; ++t) ASSERT_TRUE(PushNumber(queue, t));
            auto again = std::async(std::launch::async, [&] { queue.WaitForRoom(stop); });
            EXPECT_EQ(again.wait_for(100ms), std::future_status::timeout) << "a reset queue has a consumer again";
            queue.Pop();
            queue.Pop();
            EXPECT_EQ(again.wait_for(5s), std::future_status::ready);
        }
    }
}

}  // namespace
}  // namespace quarn
