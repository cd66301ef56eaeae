#pragma once

// A bounded queue between the DVD reader and a decoder thread. Items carry demuxed stream data
// or an in-band marker (an event to announce when the pictures reach it, a still, a flush).
// Both ends wait on it; Interrupt wakes every waiter so stop and commands are seen at once.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace quarn {

struct DvdItem {
    enum Kind { kData, kEvent, kStill, kFlush, kPalette, kHighlight, kEnd } kind = kData;
    std::vector<uint8_t> data;
    int streamId = 0;        // 0xE0 video, 0xC0+n MPEG audio, 0xBD00|sub-id private stream 1
    int64_t pts = -1;        // 90 kHz on the graph's continuous timeline; -1 when none
    int64_t titleTime = -1;  // 90 kHz from the start of the title (title domain), -1 when none
    // Sound whose packets say where their first frame starts (AC-3, DTS): pts belongs to the
    // frame starting this many bytes into data, not to the packet's first byte; -1 when unsaid.
    int32_t unitOffset = -1;
    int32_t code = 0;        // kEvent: event code and parameters; kStill: length (0xFF infinite)
    intptr_t param1 = 0;
    intptr_t param2 = 0;
};

class DvdPacketQueue {
public:
    // At most maxBytes, and at most maxSpan90k of stream time between the oldest and the
    // newest timestamped item, so the reader stays close to what is presented.
    DvdPacketQueue(std::size_t maxBytes, int64_t maxSpan90k) : maxBytes_(maxBytes), maxSpan90k_(maxSpan90k) {}

    // Waits for room unless giveUp() turns true (checked on every wake). False, with item
    // left as it was, when given up.
    bool Push(DvdItem& item, const std::function<bool()>& giveUp)
    {
        std::unique_lock lock(mutex_);
        if (!HasRoom()) {
            ++producersWaiting_;
            changed_.wait(lock, [&] { return HasRoom() || giveUp(); });
            --producersWaiting_;
            if (!HasRoom()) return false;
        }
        const bool wasEmpty = items_.empty();
        bytes_ += item.data.size() + 64;
        items_.push_back(std::move(item));
        // Only an empty queue has a consumer waiting for it.
        if (wasEmpty) changed_.notify_all();
        return true;
    }

    // Appends without waiting for room: for events, which are small and must not be lost.
    void PushNow(DvdItem item)
    {
        std::lock_guard lock(mutex_);
        bytes_ += item.data.size() + 64;
        items_.push_back(std::move(item));
        changed_.notify_all();
    }

    // Waits for an item unless giveUp() turns true. False when given up.
    bool Pop(DvdItem& item, const std::function<bool()>& giveUp)
    {
        std::unique_lock lock(mutex_);
        inHand_ = false;  // the consumer is back: it is done with the item it took before
        changed_.wait(lock, [&] { return !items_.empty() || giveUp(); });
        if (items_.empty()) return false;
        inHand_ = true;
        item = std::move(items_.front());
        items_.pop_front();
        bytes_ -= item.data.size() + 64;
        // A full queue's producer is woken once it is half empty, so it fills it again in one
        // go instead of taking turns with the consumer packet by packet.
        if (producersWaiting_ > 0 && bytes_ < maxBytes_ / 2 && Span() < maxSpan90k_ / 2) changed_.notify_all();
        return true;
    }

    // Waits up to timeout for an item (without taking it) unless giveUp() turns true; true
    // when one is there.
    template <typename Rep, typename Period>
    bool WaitForItem(std::chrono::duration<Rep, Period> timeout, const std::function<bool()>& giveUp)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return !items_.empty() || giveUp(); });
        return !items_.empty();
    }

    // Drops the queued stream data; events stay, since what they report still happened.
    void Clear()
    {
        std::lock_guard lock(mutex_);
        std::deque<DvdItem> kept;
        for (DvdItem& item : items_) {
            if (item.kind == DvdItem::kEvent || item.kind == DvdItem::kPalette || item.kind == DvdItem::kHighlight) {
                kept.push_back(std::move(item));
            }
        }
        items_.swap(kept);
        bytes_ = 0;
        for (const DvdItem& item : items_) bytes_ += item.data.size() + 64;
        changed_.notify_all();
    }

    bool Empty() const
    {
        std::lock_guard lock(mutex_);
        return items_.empty();
    }

    // Nothing queued and the consumer not busy with an item it took: all has been handled.
    bool Handled() const
    {
        std::lock_guard lock(mutex_);
        return items_.empty() && !inHand_;
    }

    // Wakes all waiters so they re-check their give-up condition.
    void Interrupt()
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

private:
    bool HasRoom() const  // mutex_ held
    {
        return bytes_ < maxBytes_ && Span() < maxSpan90k_;
    }

    // Stream time between the oldest and the newest timestamped item (mutex_ held).
    int64_t Span() const
    {
        auto oldest = std::find_if(items_.begin(), items_.end(), [](const DvdItem& i) { return i.pts >= 0; });
        if (oldest == items_.end()) return 0;
        auto newest = std::find_if(items_.rbegin(), items_.rend(), [](const DvdItem& i) { return i.pts >= 0; });
        return newest->pts - oldest->pts;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DvdItem> items_;  // guarded by mutex_
    std::size_t bytes_ = 0;      // guarded by mutex_
    bool inHand_ = false;        // guarded by mutex_
    int producersWaiting_ = 0;   // guarded by mutex_
    const std::size_t maxBytes_;
    const int64_t maxSpan90k_;
};

}  // namespace quarn
