#pragma once

// A bounded queue that carries one stream between two threads in order: its data, and the
// marks that travel with the data (a flush, the stream's end, events), so the consumer learns
// of them exactly where they fall in the stream. Every hop of the pipeline is one: the DVD
// reader to the decoders, the decoders to the conversion worker.
//
// The bound is a policy object: it weighs items, says when the queue is full (a producer then
// waits) and when it has emptied enough for a waiting producer to go on, and which items a
// flush keeps. Waiting to a low mark rather than for one free place lets a producer fill
// several places per wake-up instead of taking turns with the consumer item by item.
//
//   struct Bound {
//       std::size_t Weight(const Item&) const;
//       bool Full(const std::deque<Item>&, std::size_t weight) const;
//       bool Low(const std::deque<Item>&, std::size_t weight) const;
//       bool KeptAtFlush(const Item&) const;
//   };
//
// Waits end early on Interrupt (the waiter's give-up condition is checked again) and, for a
// producer, on Close (the consumer has gone).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace quarn {

template <typename Item, typename Bound>
class StreamQueue {
public:
    template <typename... Args>
    explicit StreamQueue(Args&&... args) : bound_(std::forward<Args>(args)...)
    {
    }
    StreamQueue(const StreamQueue&) = delete;
    StreamQueue& operator=(const StreamQueue&) = delete;

    // Producer: when the queue is full, waits until it is down to its low mark, unless giveUp()
    // turns true or the queue is closed; then adds item. False, with item left as it was, when
    // it was not added.
    template <typename GiveUp>
    bool Push(Item& item, GiveUp&& giveUp)
    {
        std::unique_lock lock(mutex_);
        if (!WaitForRoomLocked(lock, giveUp)) return false;
        AddLocked(std::move(item));
        return true;
    }

    // Producer: the same wait; true when there is room (false: given up, or closed). For a
    // producer that fills its item's storage before adding it with PushNow.
    template <typename GiveUp>
    bool WaitForRoom(GiveUp&& giveUp)
    {
        std::unique_lock lock(mutex_);
        return WaitForRoomLocked(lock, giveUp);
    }

    // Adds without waiting for room: marks, and small items that must not be lost.
    void PushNow(Item item)
    {
        std::lock_guard lock(mutex_);
        AddLocked(std::move(item));
    }

    // Drops what is queued but what the bound keeps, and adds mark (the flush itself) behind
    // what was kept. A waiting producer goes on.
    void Flush(Item mark)
    {
        std::lock_guard lock(mutex_);
        std::deque<Item> kept;
        for (Item& item : items_) {
            if (bound_.KeptAtFlush(item)) kept.push_back(std::move(item));
        }
        items_.swap(kept);
        weight_ = 0;
        for (const Item& item : items_) weight_ += bound_.Weight(item);
        weight_ += bound_.Weight(mark);
        items_.push_back(std::move(mark));
        changed_.notify_all();
    }

    // Consumer: waits for an item unless giveUp() turns true, and takes it. False when given up.
    template <typename GiveUp>
    bool Pop(Item& item, GiveUp&& giveUp)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !items_.empty() || giveUp(); });
        if (items_.empty()) return false;
        const std::size_t weight = bound_.Weight(items_.front());
        item = std::move(items_.front());
        RemoveFrontLocked(weight);
        return true;
    }

    // Consumer: the oldest item, left in the queue; null when there is none. It stays where it
    // is while producers add behind it, until the consumer pops it (a queue that is flushed
    // is read with Pop instead).
    Item* Front()
    {
        std::lock_guard lock(mutex_);
        return items_.empty() ? nullptr : &items_.front();
    }

    // Consumer: drops the oldest item (the one Front gave).
    void PopFront()
    {
        std::lock_guard lock(mutex_);
        if (!items_.empty()) RemoveFrontLocked(bound_.Weight(items_.front()));
    }

    // Consumer: waits up to timeout for an item (without taking it) unless giveUp() turns
    // true; true when one is there.
    template <typename Rep, typename Period, typename GiveUp>
    bool WaitForItem(std::chrono::duration<Rep, Period> timeout, GiveUp&& giveUp)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return !items_.empty() || giveUp(); });
        return !items_.empty();
    }

    // Consumer: takes nothing more until Reopen; a waiting producer goes on and adds nothing.
    void Close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    // Empties the queue and opens it again.
    void Reopen()
    {
        std::lock_guard lock(mutex_);
        items_.clear();
        weight_ = 0;
        closed_ = false;
        changed_.notify_all();
    }

    // Wakes every waiter, so it checks its give-up condition again.
    void Interrupt()
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

    bool Empty() const
    {
        std::lock_guard lock(mutex_);
        return items_.empty();
    }

    // The producer cannot add before the consumer takes: the queue is full, or its producer
    // waits for it to empty to the low mark.
    bool Full() const
    {
        std::lock_guard lock(mutex_);
        return producersWaiting_ > 0 || bound_.Full(items_, weight_);
    }

    // The weight of what is queued.
    std::size_t Weight() const
    {
        std::lock_guard lock(mutex_);
        return weight_;
    }

private:
    template <typename GiveUp>
    bool WaitForRoomLocked(std::unique_lock<std::mutex>& lock, GiveUp& giveUp)
    {
        if (closed_) return false;
        if (!bound_.Full(items_, weight_)) return true;
        ++producersWaiting_;
        changed_.wait(lock, [&] { return bound_.Low(items_, weight_) || closed_ || giveUp(); });
        --producersWaiting_;
        return !closed_ && !bound_.Full(items_, weight_);
    }

    void AddLocked(Item&& item)
    {
        const bool wasEmpty = items_.empty();
        weight_ += bound_.Weight(item);
        items_.push_back(std::move(item));
        // Only an empty queue has a consumer waiting for it.
        if (wasEmpty) changed_.notify_all();
    }

    // weight: the front item's, taken before it was moved from.
    void RemoveFrontLocked(std::size_t weight)
    {
        weight_ -= weight;
        items_.pop_front();
        if (producersWaiting_ > 0 && bound_.Low(items_, weight_)) changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;     // guarded by mutex_
    std::size_t weight_ = 0;     // guarded by mutex_
    bool closed_ = false;        // guarded by mutex_
    int producersWaiting_ = 0;   // guarded by mutex_
    Bound bound_;
};

}  // namespace quarn
