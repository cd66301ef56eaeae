/*
 * Maps reference clock readings to stream time and makes delivery threads wait for it. base_ is
 * the clock time at which stream time 0 falls, so pauses, rate changes and the end of a conversion
 * keep or choose the position by moving base_. WaitUntilDue first passes HoldWhilePaused, then
 * sleeps on a clock advise, and starts over whenever a wake-up comes before the time is due.
 */
#include "media/graph/PlaybackClock.h"

#include <memory>

#include "media/clock/CBaseReferenceClock.h"

namespace quarn {

int64_t PlaybackClock::StartBase(int64_t now) const
{
    // The timeline's start is 10 s, or 100000000 units: at rate 1 the base lies 10 s before now,
    // at rate 2 only 5 s, so the first picture is due at once.
    return now - static_cast<int64_t>(static_cast<double>(kTimelineStart90k) * 1000 / 9 / rate_.load());
}

void PlaybackClock::SetSource(CBaseReferenceClock* clock)
{
    std::unique_lock lock(mutex_);
    clock_ = clock;
    base_ = StartBase(clock ? clock->GetTime() : 0);
    changed_.notify_all();
    // The wait releases mutex_, which the waiters woken above need to count themselves out of
    // users_.
    changed_.wait(lock, [this] { return users_ == 0; });
}

void PlaybackClock::Run()
{
    {
        std::lock_guard lock(mutex_);
        const int64_t now = clock_ ? clock_->GetTime() : 0;
        // Reads running_ before it is set below: that tells a fresh start from the end of a pause.
        if (!running_) {
            base_ = StartBase(now);
        } else if (pausedAt_ >= 0) {
            base_ += now - pausedAt_;  // the stream did not move while paused
        }
        pausedAt_ = -1;
    }
    paused_ = false;
    running_ = true;
    changed_.notify_all();
}

void PlaybackClock::PauseStream()
{
    std::lock_guard lock(mutex_);
    // A second pause keeps the first instant, or the time between the two would count as played.
    if (pausedAt_ < 0) pausedAt_ = clock_ ? clock_->GetTime() : 0;
    paused_ = true;
}

void PlaybackClock::Halt()
{
    // pausedAt_ may stay set: with running_ false, the next Run takes a new base and clears it.
    running_ = false;
    paused_ = false;
}

void PlaybackClock::SetRunning()
{
    running_ = true;
    changed_.notify_all();
}

void PlaybackClock::SetPaused(bool on)
{
    {
        std::lock_guard lock(mutex_);
        const int64_t now = clock_ ? clock_->GetTime() : 0;
        if (on && pausedAt_ < 0) {
            pausedAt_ = now;
        } else if (!on && pausedAt_ >= 0) {
            base_ += now - pausedAt_;
            pausedAt_ = -1;
        }
    }
    paused_ = on;
    changed_.notify_all();
}

void PlaybackClock::SetRate(double speed)
{
    {
        std::lock_guard lock(mutex_);
        // Keep the picture on screen where it is: re-base so the stream continues from now.
        if (clock_) {
            const int64_t now = clock_->GetTime();
            const double old = rate_;
            const int64_t streamNow = static_cast<int64_t>((now - base_) * old);
            base_ = now - static_cast<int64_t>(streamNow / speed);
        }
        rate_ = speed;
    }
    changed_.notify_all();
}

void PlaybackClock::SetConverting(bool converting)
{
    // Only the change from converting to not converting goes on to re-base.
    if (!converting_.exchange(converting) || converting) return;
    {
        std::lock_guard lock(mutex_);
        if (clock_ && running_) {
            // While paused, the pause's start stands for now, since resuming adds the whole pause
            // to base_.
            const int64_t now = pausedAt_ >= 0 ? pausedAt_ : clock_->GetTime();
            base_ = now - static_cast<int64_t>(static_cast<double>(deliveredUpTo_) / rate_.load());
        }
    }
    changed_.notify_all();
}

void PlaybackClock::HoldDelivery(bool hold)
{
    {
        std::lock_guard lock(mutex_);
        deliveryHeld_ = hold;
    }
    changed_.notify_all();
}

int64_t PlaybackClock::Base()
{
    std::lock_guard lock(mutex_);
    return base_;
}

bool PlaybackClock::StreamNow90k(int64_t& streamTime90k)
{
    std::lock_guard lock(mutex_);
    if (!clock_ || !running_) return false;
    const int64_t now = pausedAt_ >= 0 ? pausedAt_ : clock_->GetTime();
    streamTime90k = static_cast<int64_t>(static_cast<double>(now - base_) * rate_.load() * 9 / 1000);
    return true;
}

bool PlaybackClock::HoldWhilePaused(const std::function<bool()>& cancelled)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (cancelled()) return false;
        const bool held = !running_ || paused_ || deliveryHeld_;
        if (!held) return true;
        // The timeout bounds a missed wake-up: the flags and whatever cancelled reads can change
        // without mutex_ held.
        changed_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

bool PlaybackClock::WaitUntilDue(int64_t streamTime, const std::function<bool()>& cancelled)
{
    for (;;) {
        if (!HoldWhilePaused(cancelled)) return false;
        // While converting, the conversion's queues hold the decoders back: waiting for the
        // clock as well makes decoding and encoding take turns instead of running side by side.
        if (converting_) return true;
        std::unique_lock lock(mutex_);
        if (!clock_) return true;  // no clock: as fast as decoding allows
        const int64_t dueOffset = static_cast<int64_t>(streamTime / rate_.load());
        const int64_t base = base_;
        CBaseReferenceClock* clock = clock_;
        ++users_;  // SetSource waits until nobody uses the clock it replaces
        lock.unlock();
        bool due = clock->GetTime() >= base + dueOffset;
        if (!due) {
            // Shared with the callback, so the flag lives as long as either side holds it.
            auto fired = std::make_shared<std::atomic<bool>>(false);
            const AdviseCookie cookie = clock->AdviseTime(base, dueOffset, [this, fired] {
                *fired = true;
                changed_.notify_all();
            });
            lock.lock();
            changed_.wait_for(lock, std::chrono::milliseconds(50), [&] {
                return *fired || cancelled() || paused_ || base_ != base || clock_ != clock;
            });
            lock.unlock();
            // Must come before users_ drops: from then on SetSource may return and the old clock
            // be destroyed.
            clock->Unadvise(cookie);
        }
        lock.lock();
        --users_;
        lock.unlock();
        changed_.notify_all();
        // Otherwise the next round reads clock, base and rate afresh, as each may have changed.
        if (due) return true;
    }
}

}  // namespace quarn
