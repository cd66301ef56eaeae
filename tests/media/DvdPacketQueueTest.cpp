// The graph's packet queue tells when its consumer has handled everything: nothing queued and
// nothing taken that the consumer is still working on. The conversion ends on that answer.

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

}  // namespace
}  // namespace quarn
