#pragma once

// The queue between one decoder thread (the producer) and the conversion worker (the
// consumer): a stream queue of items whose data live in a ring of preallocated slots. The
// producer fills the next slot, then adds the item that names it; the worker reads the oldest
// item in place and releases its slot by popping it. Items leave in the order they came, so
// the slots are used round the ring. Nothing is allocated per item's data. The stream's end
// travels as an item behind its last data.
// The slots are mapped from the system and emptied by handing their pages back: they read as
// zeros at no cost, and only the pages a run writes into are ever touched (writing 120 MB of
// zeros up front cost a third of a second at every start).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include <sys/mman.h>

#include "base/StreamQueue.h"

namespace quarn {

struct MediaSlot {
    enum Kind { kData, kEnd } kind = kData;
    int32_t first = 0;   // width, or channels
    int32_t second = 0;  // height, or sample rate
    int64_t time = 0;    // 100 ns units
    uint8_t* data = nullptr;
    int32_t size = 0;
};

// Counts the data items (each holds a slot). Past half full a producer waits until the worker
// has emptied the queue to a quarter.
class MediaSlotBound {
public:
    explicit MediaSlotBound(int32_t slots) : slots_(static_cast<std::size_t>(slots)) {}
    std::size_t Weight(const MediaSlot& item) const { return item.kind == MediaSlot::kData ? 1 : 0; }
    bool Full(const std::deque<MediaSlot>&, std::size_t count) const { return count > slots_ / 2; }
    bool Low(const std::deque<MediaSlot>&, std::size_t count) const { return count <= slots_ / 4; }
    bool KeptAtFlush(const MediaSlot&) const { return false; }

private:
    std::size_t slots_;
};

class MediaQueue {
public:
    MediaQueue(int32_t slotCount, size_t slotBytes)
        : capacity(slotCount), slotBytes_(slotBytes), blockBytes_(static_cast<size_t>(slotCount) * slotBytes),
          block_(Map(blockBytes_), Unmap{blockBytes_}), items_(slotCount)
    {
        if (!block_) throw std::bad_alloc();
        Reset();
    }
    MediaQueue(const MediaQueue&) = delete;
    MediaQueue& operator=(const MediaQueue&) = delete;

    // Zero-fills the slots and empties the queue; a closed queue has a consumer again.
    void Reset()
    {
        // Discarded pages of a private anonymous mapping read back as zeros.
        if (block_) madvise(block_.get(), blockBytes_, MADV_DONTNEED);
        items_.Reopen();
        nextSlot_ = 0;
        lastTime = 0;
    }

    size_t SlotBytes() const { return slotBytes_; }
    const uint8_t* SlotData(int32_t slot) const { return block_.get() + static_cast<size_t>(slot) * slotBytes_; }
    // Data items queued.
    int32_t Count() const { return static_cast<int32_t>(items_.Weight()); }

    // Producer: copies one item into the next slot and adds it. False when it does not fit.
    bool Push(int32_t first, int32_t second, int64_t time, const uint8_t* data, size_t size)
    {
        return Emplace(first, second, time, size, [&](uint8_t* slot) {
            std::memcpy(slot, data, size);
            return true;
        });
    }

    // Producer: lets fill write size bytes of one item straight into the next slot, and adds
    // the item when fill says it did. False when it does not fit, or fill failed. Only this
    // producer adds data, so the slot checked free stays free while it is filled.
    template <typename Fill>
    bool Emplace(int32_t first, int32_t second, int64_t time, size_t size, Fill&& fill)
    {
        if (size > slotBytes_ || Count() >= capacity) return false;
        uint8_t* slot = block_.get() + static_cast<size_t>(nextSlot_) * slotBytes_;
        if (!fill(slot)) return false;
        items_.PushNow({MediaSlot::kData, first, second, time, slot, static_cast<int32_t>(size)});
        nextSlot_ = (nextSlot_ + 1) % capacity;
        return true;
    }

    // Producer: the stream ends here.
    void End() { items_.PushNow({MediaSlot::kEnd, 0, 0, 0, nullptr, 0}); }

    // Producer: once the queue is more than half full, waits until the worker has taken it
    // down to a quarter, stop turns 1 (with Interrupt) or the consumer has gone (Close).
    void WaitForRoom(const std::atomic<int32_t>& stop)
    {
        items_.WaitForRoom([&] { return stop == 1; });
    }

    // Consumer: the oldest item (data or the end), null when there is none; read in place.
    MediaSlot* Front() { return items_.Front(); }
    // Consumer: releases the oldest item and its slot.
    void Pop() { items_.PopFront(); }

    // Consumer: the producer can add nothing before the worker takes from this queue.
    bool BackedUp() const { return items_.Full(); }

    // Consumer: takes nothing more until the next Reset; a waiting producer goes on (its
    // caller must not wait on anybody who waits for the producer).
    void Close() { items_.Close(); }

    // Wakes a producer waiting for room, so it sees a stop.
    void Interrupt() { items_.Interrupt(); }

    const int32_t capacity;
    int64_t lastTime = 0;  // the producer's

private:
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
    StreamQueue<MediaSlot, MediaSlotBound> items_;
    int32_t nextSlot_ = 0;  // the producer's
};

}  // namespace quarn
