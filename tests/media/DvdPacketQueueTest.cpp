// The graph's packet queue tells when its consumer has handled everything: nothing queued and
// nothing taken that the consumer is still working on. The conversion ends on that answer.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "media/graph/DvdPacketQueue.h"

namespace quarn {
namespace {

TEST(DvdPacketQueue, IsHandledOnlyOnceTheConsumerComesBackForMore)
{
    DvdPacketQueue queue(1 << 20, 90000);
    EXPECT_TRUE(queue.Handled()) << "nothing was ever queued";

    DvdItem item;
    item.kind = DvdItem::kData;
    item.data.assign(100, 1);
    ASSERT_TRUE(queue.Push(item, [] { return false; }));
    EXPECT_FALSE(queue.Handled()) << "queued";

    DvdItem taken;
    ASSERT_TRUE(queue.Pop(taken, [] { return false; }));
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Handled()) << "taken, still being worked on";

    // The consumer asks for the next item; with nothing there it gives up at once.
    EXPECT_FALSE(queue.Pop(taken, [] { return true; }));
    EXPECT_TRUE(queue.Handled());

    // A flush drops what is queued: dropped stream data needs no handling.
    ASSERT_TRUE(queue.Push(item, [] { return false; }));
    queue.Clear();
    EXPECT_TRUE(queue.Handled());
}

TEST(DvdPacketQueue, AProducerWaitingOnAFullQueueGetsInOnceTheConsumerHasTakenEnough)
{
    DvdPacketQueue queue(1 << 20, 90000);  // one second of stream
    auto packet = [](int64_t pts) {
        DvdItem item;
        item.kind = DvdItem::kData;
        item.pts = pts;
        item.data.assign(2048, 0);
        return item;
    };
    int64_t pts = 0;
    for (;; pts += 3003) {
        DvdItem item = packet(pts);
        if (!queue.Push(item, [] { return true; })) break;  // full: would have to wait
    }
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        DvdItem item = packet(pts);
        pushed = queue.Push(item, [] { return false; });
    });
    // Taken one by one, as a decoder does; the producer gets in before the queue runs dry.
    DvdItem taken;
    int takenCount = 0;
    while (!pushed && queue.Pop(taken, [] { return true; })) ++takenCount;
    producer.join();
    EXPECT_TRUE(pushed);
    EXPECT_GT(takenCount, 0);
}

}  // namespace
}  // namespace quarn
