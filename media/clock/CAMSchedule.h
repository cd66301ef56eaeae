#pragma once

// The pending advises of a reference clock: one-shot wake-ups at a time, and periodic ones.
// Times are the clock's, in 100 ns units. Thread-safe; its lock is taken inside the clock's own
// lock, never around it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace quarn {

using AdviseCookie = uint64_t;  // 0: no advise

class CAMSchedule {
public:
    using Notify = std::function<void()>;

    // period 0: once. Returns the advise's cookie.
    AdviseCookie Add(int64_t time, int64_t period, Notify notify);
    // Once this returns the advise's notification is not running and never runs again (do not
    // call it from inside that notification).
    bool Remove(AdviseCookie cookie);
    std::size_t Pending() const;
    // Time of the earliest pending advise; 0 when there is none.
    int64_t GetNextAdviseTime() const;

    // Fires every advise due at now (periodic ones are re-armed past now) and returns the time
    // of the next one, 0 when none is left. Notifications run without the lock held.
    int64_t Advise(int64_t now);

    // Wakes a thread waiting in WaitForWork.
    void Wake();
    // Waits until woken or the timeout passes; false when Stop was called.
    bool WaitForWork(std::chrono::milliseconds timeout);
    void Stop();

private:
    struct Packet {
        int64_t time;
        int64_t period;
        Notify notify;
    };

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<AdviseCookie, Packet> packets_;  // guarded by mutex_
    std::vector<AdviseCookie> firing_;        // guarded by mutex_: notifications running now
    std::condition_variable fired_;
    AdviseCookie nextCookie_ = 1;             // guarded by mutex_
    bool woken_ = false;                      // guarded by mutex_
    bool stopped_ = false;                    // guarded by mutex_
};

}  // namespace quarn
