// The graph's packet queues: what a flush keeps, and how far a full one lets its reader wait.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media/graph/DvdPacketQueue.h"

namespace quarn {
namespace {

TEST(DvdPacketQueue, AFlushKeepsWhatStillHappenedAndDropsTheStreamData)
{
    DvdPacketQueue queue(1 << 20, 90000);
    auto add = [&](DvdItem::Kind kind) {
        DvdItem item;
        item.kind = kind;
        item.data.assign(kind == DvdItem::kData ? 2048 : 0, 1);
        queue.PushNow(item);
    };
    for (DvdItem::Kind kind : {DvdItem::kData, DvdItem::kEvent, DvdItem::kData, DvdItem::kPalette, DvdItem::kEnd,
                               DvdItem::kHighlight, DvdItem::kStill, DvdItem::kData}) {
        add(kind);
    }
    DvdItem flush;
    flush.kind = DvdItem::kFlush;
    queue.Flush(flush);
    std::vector<DvdItem::Kind> left;
    DvdItem item;
    while (queue.Pop(item, [] { return true; })) left.push_back(item.kind);
    // An end before a flush belongs to what the flush drops: a jump's stream goes on.
    EXPECT_EQ(left, (std::vector<DvdItem::Kind>{DvdItem::kEvent, DvdItem::kPalette, DvdItem::kHighlight, DvdItem::kFlush}));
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
