// The queue every hop of the pipeline uses: the stream's items and marks come out in the order
// they went in, a flush drops data but what the bound keeps, and a producer waiting on a full
// queue is released by the consumer taking enough, by a give-up, or by the consumer's end.

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/StreamQueue.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

// Drives a StreamQueue of small tagged items through a bound that weighs payload bytes, first on
// one thread, then with a second thread blocked in Push or Pop. Drain turns what is left in the
// queue into a short string, so order and loss show in one comparison. The blocking tests start
// the waiting call with std::async, take a 100 ms timeout as the sign that it is blocked, and then
// allow 5 s for its release. The predicate given to Push and Pop decides whether a wait is given
// up.
struct Item {
    enum Kind { kData, kNote, kFlush, kEnd } kind = kData;
    int value = 0;
    // Reads kind, so kind has to stay declared above it: Item{kData, 1} leaves this initializer to
    // run and weighs 1, while a note, flush or end gets an empty payload and weighs 0.
    std::string payload = kind == kData ? "x" : "";  // what a data item weighs
};

// Full at four data items, low again at one; notes survive a flush.
struct FourItems {
    std::size_t Weight(const Item& item) const { return item.payload.size(); }
    bool Full(const std::deque<Item>&, std::size_t count) const { return count >= 4; }
    // The gap up to Full's four is deliberate room: a producer that met a full queue stays blocked
    // with three and with two items left, and goes on at one.
    bool Low(const std::deque<Item>&, std::size_t count) const { return count <= 1; }
    bool KeptAtFlush(const Item& item) const { return item.kind == Item::kNote; }
};

using Queue = StreamQueue<Item, FourItems>;

const auto never = [] { return false; };
// As Pop's predicate this makes an empty queue return false at once instead of blocking.
const auto now = [] { return true; };

// Pop still hands over what is queued although the predicate is already true; the loop ends when
// nothing is left. Values are written without a separator, so the tests drain single digits only.
std::string Drain(Queue& queue)
{
    std::string out;
    Item item;
    while (queue.Pop(item, now)) {
        out += item.kind == Item::kData ? std::to_string(item.value)
               : item.kind == Item::kNote ? "n"
               : item.kind == Item::kFlush ? "F"
                                           : "E";
    }
    return out;
}

TEST(StreamQueue, MarksTravelInTheStreamsOrderAndAFlushKeepsOnlyWhatTheBoundKeeps)
{
    Queue queue;
    Item one{Item::kData, 1}, two{Item::kData, 2};
    ASSERT_TRUE(queue.Push(one, never));
    queue.PushNow({Item::kNote, 0});
    ASSERT_TRUE(queue.Push(two, never));
    queue.PushNow({Item::kEnd, 0});
    EXPECT_EQ(queue.Weight(), 2u) << "marks weigh nothing here";
    EXPECT_EQ(Drain(queue), "1n2E") << "the end comes behind the stream's last item";
    EXPECT_EQ(queue.Weight(), 0u) << "what was taken weighs nothing any more";

    // Three items stay below the limit of four, so Push cannot block the only thread. The note
    // lands between data, as 1 2 n 3, and the flush has to pick it out of the middle.
    for (int value = 1; value <= 3; ++value) {
        Item data{Item::kData, value};
        ASSERT_TRUE(queue.Push(data, never));
        if (value == 2) queue.PushNow({Item::kNote, 0});
    }
    queue.Flush({Item::kFlush, 0});
    EXPECT_EQ(queue.Weight(), 0u);
    Item after{Item::kData, 9};
    ASSERT_TRUE(queue.Push(after, never));
    EXPECT_EQ(Drain(queue), "nF9") << "the note stays, the data goes, the flush marks where";
    EXPECT_EQ(queue.Weight(), 0u);
}

TEST(StreamQueue, TheOldestItemIsReadInPlaceWhileTheProducerAddsBehindIt)
{
    Queue queue;
    EXPECT_EQ(queue.Front(), nullptr);
    queue.PushNow({Item::kData, 1});
    Item* front = queue.Front();
    ASSERT_NE(front, nullptr);
    // PushNow goes past the limit of four without waiting; Push would block here, with no other
    // thread to take anything.
    for (int value = 2; value <= 40; ++value) queue.PushNow({Item::kData, value});
    EXPECT_EQ(front->value, 1) << "adding behind does not move it";
    queue.PopFront();
    EXPECT_EQ(queue.Front()->value, 2);
}

TEST(StreamQueue, AProducerOnAFullQueueWaitsForTheLowMarkAGiveUpOrTheConsumersEnd)
{
    enum Release { kTaken, kGiveUp, kClosed };
    for (const Release release : {kTaken, kGiveUp, kClosed}) {
        SCOPED_TRACE(release);
        Queue queue;
        for (int value = 1; value <= 4; ++value) queue.PushNow({Item::kData, value});
        EXPECT_TRUE(queue.Full());
        std::atomic<bool> giveUp{false};
        // The future is declared after the queue and the flag, so it is destroyed first and waits
        // for the thread while what the lambda refers to still exists.
        auto producer = std::async(std::launch::async, [&] {
            Item item{Item::kData, 5};
            return queue.Push(item, [&] { return giveUp.load(); });
        });
        EXPECT_EQ(producer.wait_for(100ms), std::future_status::timeout) << "full: it waits";
        if (release == kTaken) {
            Item taken;
            ASSERT_TRUE(queue.Pop(taken, never));
            ASSERT_TRUE(queue.Pop(taken, never));
            EXPECT_EQ(producer.wait_for(100ms), std::future_status::timeout)
                << "room for one is not the low mark: no taking turns item by item";
            // The third Pop leaves only item 4, which is the low mark; the producer then adds 5
            // behind it.
            ASSERT_TRUE(queue.Pop(taken, never));
            ASSERT_EQ(producer.wait_for(5s), std::future_status::ready);
            EXPECT_TRUE(producer.get());
            EXPECT_EQ(Drain(queue), "45");
        } else if (release == kGiveUp) {
            // The flag is set before the wake-up: a producer woken first could still read false
            // and go back to waiting.
            giveUp = true;
            queue.Interrupt();
            ASSERT_EQ(producer.wait_for(5s), std::future_status::ready);
            EXPECT_FALSE(producer.get()) << "given up: nothing added";
            EXPECT_EQ(Drain(queue), "1234");
        } else {
            queue.Close();
            ASSERT_EQ(producer.wait_for(5s), std::future_status::ready);
            EXPECT_FALSE(producer.get()) << "nobody takes it any more";
            Item late{Item::kData, 6};
            EXPECT_FALSE(queue.Push(late, never)) << "a closed queue takes no data";
            queue.Reopen();
            EXPECT_EQ(queue.Front(), nullptr) << "reopened empty";
            EXPECT_TRUE(queue.Push(late, never));
        }
    }
}

TEST(StreamQueue, AConsumerWaitingForAnItemIsWokenByTheEndAndGivesUpWhenToldTo)
{
    Queue queue;
    auto consumer = std::async(std::launch::async, [&] {
        Item item;
        // No data item is pushed in this test, so kData can stand for a Pop that gave up.
        return queue.Pop(item, never) ? item.kind : Item::kData;
    });
    EXPECT_EQ(consumer.wait_for(100ms), std::future_status::timeout);
    queue.PushNow({Item::kEnd, 0});
    ASSERT_EQ(consumer.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(consumer.get(), Item::kEnd);

    std::atomic<bool> stop{false};
    auto stopped = std::async(std::launch::async, [&] {
        Item item;
        return queue.Pop(item, [&] { return stop.load(); });
    });
    EXPECT_EQ(stopped.wait_for(100ms), std::future_status::timeout);
    stop = true;
    queue.Interrupt();
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(stopped.get());
}

}  // namespace
}  // namespace quarn
