#pragma once

// The graph's stream time against its reference clock: when a picture or a block of sound at a
// stream time is due, and whether delivery waits (stopped, paused, held for a run about to
// start). Its condition variable is also the graph's general wake-up: every change that a
// waiting thread may care about (a command, a flush, a stop) notifies it.
//
// Stream time: 100 ns units on the graph's timeline; due at base + streamTime / rate on the
// clock. Thread-safe.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace quarn {

class CBaseReferenceClock;

class PlaybackClock {
public:
    // The timeline starts this far in, so that nothing read is ever at a time of 0 or before:
    // sound may begin a little before the first picture, and the data feed takes a time of 0
    // for no time at all. The clock's base is set back as far, so nothing is due later for it.
    static constexpr int64_t kTimelineStart90k = 900000;

    // The clock (nullptr: none, as fast as decoding allows). Returns once nobody uses the old
    // one, which the caller may then destroy.
    void SetSource(CBaseReferenceClock* clock);

    // Run: the stream starts (from the timeline's start) or goes on where it was paused.
    void Run();
    // The stream stands still where it is (the graph's pause).
    void PauseStream();
    // Stopped: nothing is delivered until Run.
    void Halt();
    // Running without touching the stream time (a frame step).
    void SetRunning();
    // The DVD's own pause (also the end of a frame step).
    void SetPaused(bool on);
    // Plays at speed, continuing from the stream time now.
    void SetRate(double speed);

    // A conversion takes pictures as fast as it can; playing on after it, the last picture
    // delivered is due now.
    void SetConverting(bool converting);
    void HoldDelivery(bool hold);

    bool Running() const { return running_; }
    bool Paused() const { return paused_; }
    bool Converting() const { return converting_; }
    bool DeliveryHeld() const { return deliveryHeld_; }
    double Rate() const { return rate_; }
    int64_t Base();

    // The stream time of the last picture handed to the data feed: the feed's times only go
    // forward. A stop starts them again at 0.
    void Delivered(int64_t streamTime) { deliveredUpTo_ = streamTime; }
    void RestartDelivered() { deliveredUpTo_ = 0; }
    int64_t DeliveredUpTo() const { return deliveredUpTo_; }

    // The stream time now in 90 kHz units (paused: where it stands); false without a clock or
    // while stopped.
    bool StreamNow90k(int64_t& streamTime90k);

    // Waits while stopped, paused or held; false when cancelled first.
    bool HoldWhilePaused(const std::function<bool()>& cancelled);
    // Waits until the clock reaches streamTime (at once while converting or without a clock);
    // false when cancelled (a flush, a stop) first.
    bool WaitUntilDue(int64_t streamTime, const std::function<bool()>& cancelled);

    // Wakes every waiter to look again.
    void Wake() { changed_.notify_all(); }
    // Waits up to timeout for a wake-up, or for done.
    template <typename Done>
    void WaitFor(std::chrono::milliseconds timeout, Done done)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, done);
    }
    void WaitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout);
    }

private:
    int64_t StartBase(int64_t now) const;  // mutex_ held: the base for a stream that starts now

    std::mutex mutex_;  // guards clock_, users_, base_, pausedAt_
    std::condition_variable changed_;
    CBaseReferenceClock* clock_ = nullptr;
    int users_ = 0;  // threads between reading clock_ and their last call on it
    int64_t base_ = 0;
    int64_t pausedAt_ = -1;
    std::atomic<double> rate_{1.0};
    std::atomic<bool> running_{false};  // the graph runs and is not stopped
    std::atomic<bool> paused_{false};   // the DVD's pause, or a finished step
    std::atomic<bool> converting_{false};
    std::atomic<bool> deliveryHeld_{false};
    std::atomic<int64_t> deliveredUpTo_{0};
};

}  // namespace quarn
