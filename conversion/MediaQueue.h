#pragma once

// A bounded ring of preallocated slots between one decoder thread (the producer) and the
// conversion worker (the consumer). The producer fills a slot completely, then publishes it by
// raising count under the lock; the worker reads the head slot without the lock and releases it
// by lowering count. The memory is allocated once; nothing is allocated per item. A producer
// waiting for room sleeps until the worker releases a slot or the run stops.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace quarn {

struct MediaSlot {
    int32_t first = 0;   // width, or channels
    int32_t second = 0;  // height, or sample rate
    int64_t time = 0;    // 100 ns units
    uint8_t* data = nullptr;
    int32_t size = 0;
};

class MediaQueue {
public:
    MediaQueue(int32_t slotCount, size_t slotBytes)
        : capacity(slotCount), slotBytes_(slotBytes), block_(Allocate(slotCount * slotBytes)),
          slots(static_cast<size_t>(slotCount))
    {
        Reset();
    }

    // Zero-fills the memory and empties the queue.
    void Reset()
    {
        std::memset(block_.get(), 0, static_cast<size_t>(capacity) * slotBytes_);
        for (int32_t i = 0; i < capacity; ++i) slots[static_cast<size_t>(i)] = {0, 0, 0, block_.get() + i * slotBytes_, 0};
        std::lock_guard guard(lock);
        count = 0;
        readIndex = 0;
        writeIndex = capacity - 1;
        lastTime = 0;
    }

    size_t SlotBytes() const { return slotBytes_; }
    MediaSlot& Head() { return slots[static_cast<size_t>(readIndex.load())]; }

    // Producer: copies one item into the next slot and publishes it. False when it does not fit.
    bool Push(int32_t first, int32_t second, int64_t time, const uint8_t* data, size_t size)
    {
        if (size > slotBytes_ || count >= capacity) return false;
        const int32_t index = (writeIndex + 1) % capacity;
        MediaSlot& slot = slots[static_cast<size_t>(index)];
        std::memcpy(slot.data, data, size);
        slot.first = first;
        slot.second = second;
        slot.time = time;
        slot.size = static_cast<int32_t>(size);
        std::lock_guard guard(lock);
        ++count;
        writeIndex = index;
        return true;
    }

    // Consumer: releases the head slot.
    void Pop()
    {
        {
            std::lock_guard guard(lock);
            --count;
            readIndex = (readIndex + 1) % capacity;
        }
        released_.notify_all();
    }

    // Producer: waits while the queue is more than half full, until the worker takes an item
    // or stop turns 1 (with Interrupt).
    void WaitForRoom(const std::atomic<int32_t>& stop)
    {
        std::unique_lock guard(lock);
        released_.wait(guard, [&] { return count <= capacity / 2 || stop == 1; });
    }

    // Wakes a producer waiting for room, so it sees a stop.
    void Interrupt()
    {
        std::lock_guard guard(lock);
        released_.notify_all();
    }

    const int32_t capacity;

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    static uint8_t* Allocate(size_t bytes)
    {
        return static_cast<uint8_t*>(std::aligned_alloc(32, (bytes + 31) / 32 * 32));
    }

    size_t slotBytes_;
    std::unique_ptr<uint8_t, Free> block_;
    std::condition_variable released_;

public:
    std::vector<MediaSlot> slots;
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> readIndex{0};   // the worker's; changed under lock
    int32_t writeIndex = 0;              // the producer's; changed under lock
    int64_t lastTime = 0;                // the producer's
    std::mutex lock;
};

}  // namespace quarn
