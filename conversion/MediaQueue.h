#pragma once

// A bounded ring of preallocated slots between one decoder thread (the producer) and the
// conversion worker (the consumer). The producer fills a slot completely, then publishes it by
// raising count under the lock; the worker reads the head slot without the lock and releases it
// by lowering count. The memory is allocated once; nothing is allocated per item. A producer
// waiting for room sleeps until the worker has emptied the queue down to a quarter, or the run
// stops.
// The blocks are mapped from the system and emptied by handing their pages back: they read as
// zeros at no cost, and only the pages a run writes into are ever touched (writing 120 MB of
// zeros up front cost a third of a second at every start).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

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
        : capacity(slotCount), slotBytes_(slotBytes), blockBytes_(static_cast<size_t>(slotCount) * slotBytes),
          block_(Map(blockBytes_), Unmap{blockBytes_}), slots(static_cast<size_t>(slotCount))
    {
        if (!block_) throw std::bad_alloc();
        Reset();
    }
    MediaQueue(const MediaQueue&) = delete;
    MediaQueue& operator=(const MediaQueue&) = delete;

    // Zero-fills the memory and empties the queue.
    void Reset()
    {
        // Discarded pages of a private anonymous mapping read back as zeros.
        if (block_) madvise(block_.get(), blockBytes_, MADV_DONTNEED);
        for (int32_t i = 0; i < capacity; ++i) slots[static_cast<size_t>(i)] = {0, 0, 0, block_.get() + i * slotBytes_, 0};
        std::lock_guard guard(lock);
        count = 0;
        readIndex = 0;
        writeIndex = capacity - 1;
        lastTime = 0;
        closed_ = false;
        producerWaiting_ = false;
    }

    size_t SlotBytes() const { return slotBytes_; }
    MediaSlot& Head() { return slots[static_cast<size_t>(readIndex.load())]; }

    // Producer: copies one item into the next slot and publishes it. False when it does not fit.
    bool Push(int32_t first, int32_t second, int64_t time, const uint8_t* data, size_t size)
    {
        return Emplace(first, second, time, size, [&](uint8_t* slot) {
            std::memcpy(slot, data, size);
            return true;
        });
    }

    // Producer: lets fill write size bytes of one item straight into the next slot, and
    // publishes it when fill says it did. False when it does not fit or fill failed.
    template <typename Fill>
    bool Emplace(int32_t first, int32_t second, int64_t time, size_t size, Fill&& fill)
    {
        if (size > slotBytes_ || count >= capacity) return false;
        const int32_t index = (writeIndex + 1) % capacity;
        MediaSlot& slot = slots[static_cast<size_t>(index)];
        if (!fill(slot.data)) return false;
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
        bool roomMade = false;
        {
            std::lock_guard guard(lock);
            --count;
            readIndex = (readIndex + 1) % capacity;
            roomMade = count <= LowMark();
        }
        if (roomMade) released_.notify_all();
    }

    // Producer: once the queue is more than half full, waits until the worker has taken it
    // down to a quarter, stop turns 1 (with Interrupt) or the consumer has gone (Close). Waiting
    // for a quarter rather than for one free slot lets the producer fill several slots per
    // wake-up instead of taking turns with the worker item by item.
    void WaitForRoom(const std::atomic<int32_t>& stop)
    {
        std::unique_lock guard(lock);
        if (count <= capacity / 2) return;
        producerWaiting_ = true;
        released_.wait(guard, [&] { return count <= LowMark() || stop == 1 || closed_; });
        producerWaiting_ = false;
    }

    // Consumer: the producer can add nothing before the worker takes from this queue (it is
    // more than half full, or its producer waits for it to empty to a quarter).
    bool BackedUp() const { return count > capacity / 2 || producerWaiting_; }

    // Consumer: takes nothing more until the next Reset; a waiting producer goes on (its
    // caller must not wait on anybody who waits for the producer).
    void Close()
    {
        {
            std::lock_guard guard(lock);
            closed_ = true;
        }
        released_.notify_all();
    }

    // Wakes a producer waiting for room, so it sees a stop.
    void Interrupt()
    {
        std::lock_guard guard(lock);
        released_.notify_all();
    }

    const int32_t capacity;

private:
    int32_t LowMark() const { return capacity / 4; }

    struct Unmap {
        size_t bytes = 0;
        void operator()(uint8_t* p) const { munmap(p, bytes); }
    };
    static uint8_t* Map(size_t bytes)
    {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        return static_cast<uint8_t*>(p);
    }

    size_t slotBytes_;
    size_t blockBytes_;
    std::unique_ptr<uint8_t, Unmap> block_;
    std::condition_variable released_;
    bool closed_ = false;  // guarded by lock
    std::atomic<bool> producerWaiting_{false};

public:
    std::vector<MediaSlot> slots;
    std::atomic<int32_t> count{0};
    std::atomic<int32_t> readIndex{0};   // the worker's; changed under lock
    int32_t writeIndex = 0;              // the producer's; changed under lock
    int64_t lastTime = 0;                // the producer's
    std::mutex lock;
};

}  // namespace quarn
