/*
 * Holds advises in a map by cookie and fires those that are due on the thread that calls Advise.
 * Add, Wake and Stop set a flag under the lock and signal, which ends the wait of the serving
 * thread in WaitForWork. Advise collects the due notifications under the lock and runs them after
 * releasing it; firing_ lists those not yet finished, so that Remove can wait for them.
 */
#include "media/clock/CAMSchedule.h"

#include <algorithm>

namespace quarn {

AdviseCookie CAMSchedule::Add(int64_t time, int64_t period, Notify notify)
{
    std::lock_guard lock(mutex_);
    const AdviseCookie cookie = nextCookie_++;
    packets_.emplace(cookie, Packet{time, period, std::move(notify)});
    woken_ = true;
    wake_.notify_all();
    return cookie;
}

bool CAMSchedule::Remove(AdviseCookie cookie)
{
    std::unique_lock lock(mutex_);
    const bool removed = packets_.erase(cookie) > 0;
    // Erasing the packet is not enough: Advise may already hold a copy of its notification, so
    // wait until that copy has run.
    fired_.wait(lock, [&] { return std::find(firing_.begin(), firing_.end(), cookie) == firing_.end(); });
    return removed;
}

std::size_t CAMSchedule::Pending() const
{
    std::lock_guard lock(mutex_);
    return packets_.size();
}

int64_t CAMSchedule::GetNextAdviseTime() const
{
    std::lock_guard lock(mutex_);
    int64_t next = 0;
    for (const auto& [cookie, packet] : packets_) {
        // 0 doubles as "none yet", so this relies on advise times above 0.
        if (next == 0 || packet.time < next) next = packet.time;
    }
    return next;
}

int64_t CAMSchedule::Advise(int64_t now)
{
    std::vector<std::pair<AdviseCookie, Notify>> due;
    int64_t next = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto it = packets_.begin(); it != packets_.end();) {
            Packet& packet = it->second;
            if (packet.time <= now) {
                due.emplace_back(it->first, packet.notify);
                firing_.push_back(it->first);
                if (packet.period > 0) {
                    // A clock that jumped fires a periodic advise once, not once per period missed.
                    const int64_t missed = (now - packet.time) / packet.period + 1;
                    // With time 100, period 50 and now 230, missed is 3 and the next time is 250,
                    // the first one past now.
                    packet.time += missed * packet.period;
                } else {
                    it = packets_.erase(it);
                    continue;
                }
            }
            if (next == 0 || packet.time < next) next = packet.time;
            ++it;
        }
    }
    for (const auto& [cookie, notify] : due) {
        // Runs unlocked, so a notification may itself add an advise.
        if (notify) notify();
        std::lock_guard lock(mutex_);
        firing_.erase(std::find(firing_.begin(), firing_.end(), cookie));
        fired_.notify_all();
    }
    return next;
}

void CAMSchedule::Wake()
{
    std::lock_guard lock(mutex_);
    woken_ = true;
    wake_.notify_all();
}

bool CAMSchedule::WaitForWork(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, timeout, [this] { return woken_ || stopped_; });
    // Cleared under the lock, so a wake that came before the wait is used once and not lost.
    woken_ = false;
    return !stopped_;
}

void CAMSchedule::Stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    wake_.notify_all();
}

}  // namespace quarn
