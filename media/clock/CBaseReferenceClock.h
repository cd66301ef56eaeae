#pragma once

// A reference clock: the time source a playback graph paces itself by. GetTime never returns
// less than it returned before; the time itself comes from the derived clock's GetPrivateTime.
// Advises (one-shot or periodic wake-ups at clock times) are kept in a schedule served by the
// clock's own advise thread, which sleeps until the earliest advise is due or it is woken.
//
// Locks: a derived clock takes its own lock first and may ask the schedule while holding it;
// the base never calls GetPrivateTime while holding a lock of its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "media/clock/CAMSchedule.h"

namespace quarn {

// A 32-bit millisecond counter, as the platform's multimedia timer gives it; injectable so
// tests are exact.
using MillisecondCounter = std::function<uint32_t()>;
uint32_t SteadyMilliseconds();

class CBaseReferenceClock {
public:
    explicit CBaseReferenceClock(MillisecondCounter counter = SteadyMilliseconds);
    virtual ~CBaseReferenceClock();
    CBaseReferenceClock(const CBaseReferenceClock&) = delete;
    CBaseReferenceClock& operator=(const CBaseReferenceClock&) = delete;

    // Monotonic clock time, 100 ns units. Any thread.
    int64_t GetTime();

    // notify runs on the advise thread once the clock reaches baseTime + streamTime.
    // Returns 0 (and schedules nothing) for a time that is not above 0.
    AdviseCookie AdviseTime(int64_t baseTime, int64_t streamTime, CAMSchedule::Notify notify);
    // notify runs at start, start + period, ... (period above 0).
    AdviseCookie AdvisePeriodic(int64_t startTime, int64_t period, CAMSchedule::Notify notify);
    bool Unadvise(AdviseCookie cookie);

    CAMSchedule& Schedule() { return schedule_; }

protected:
    // The clock's own idea of the time; called without any base lock held.
    virtual int64_t GetPrivateTime() = 0;
    // Wall-clock milliseconds until the clock advances by delta (real time by default).
    virtual int64_t WallMillisecondsFor(int64_t delta100ns) { return delta100ns / 10000; }

    uint32_t Milliseconds() const { return counter_(); }
    // Wakes the advise thread so that advises now due fire at once.
    void TriggerThread() { schedule_.Wake(); }
    // Starts the advise thread; a derived clock calls it once its own state is ready.
    void StartAdviseThread();
    // Ends the advise thread; a derived clock calls it first in its destructor.
    void StopAdviseThread();

private:
    void AdviseLoop();

    MillisecondCounter counter_;
    CAMSchedule schedule_;
    std::mutex timeMutex_;
    int64_t lastTime_ = 0;  // guarded by timeMutex_
    std::thread adviseThread_;
};

}  // namespace quarn
