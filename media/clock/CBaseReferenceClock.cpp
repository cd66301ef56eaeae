/*
 * Runs the advise thread and keeps the reported time from going backwards. The thread loops over
 * three steps: wait on the schedule, read the time through GetTime, and fire what is due. The next
 * wait is worked out from the derived clock's pace. Adding an advise wakes the thread, so an
 * earlier one than it was sleeping for is not missed.
 */
#include "media/clock/CBaseReferenceClock.h"

#include "base/ThreadName.h"

#include <algorithm>

namespace quarn {

uint32_t SteadyMilliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeps the low 32 bits, so the count wraps; callers take unsigned differences.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

CBaseReferenceClock::CBaseReferenceClock(MillisecondCounter counter) : counter_(std::move(counter)) {}

CBaseReferenceClock::~CBaseReferenceClock()
{
    // Does nothing when the derived destructor has already joined the thread. It has to do so
    // there, since the loop calls GetPrivateTime, which has no implementation at this level.
    StopAdviseThread();
}

void CBaseReferenceClock::StartAdviseThread()
{
    if (!adviseThread_.joinable()) adviseThread_ = std::thread([this] {
        NameThisThread("clock-advise");
        AdviseLoop();
    });
}

void CBaseReferenceClock::StopAdviseThread()
{
    // Stop must come before the join, as it is what ends AdviseLoop. The schedule stays stopped
    // afterwards.
    schedule_.Stop();
    if (adviseThread_.joinable()) adviseThread_.join();
}

int64_t CBaseReferenceClock::GetTime()
{
    const int64_t time = GetPrivateTime();
    std::lock_guard lock(timeMutex_);
    // If the derived clock gives 90 after 100 was returned, callers get 100 again.
    lastTime_ = std::max(lastTime_, time);
    return lastTime_;
}

AdviseCookie CBaseReferenceClock::AdviseTime(int64_t baseTime, int64_t streamTime,
                                             CAMSchedule::Notify notify)
{
    const int64_t time = baseTime + streamTime;
    // 0 is both the refusal and the schedule's mark for no advise, so such a time must not be
    // added.
    if (time <= 0) return 0;
    const AdviseCookie cookie = schedule_.Add(time, 0, std::move(notify));
    return cookie;
}

AdviseCookie CBaseReferenceClock::AdvisePeriodic(int64_t startTime, int64_t period,
                                                 CAMSchedule::Notify notify)
{
    if (startTime <= 0 || period <= 0) return 0;
    const AdviseCookie cookie = schedule_.Add(startTime, period, std::move(notify));
    return cookie;
}

bool CBaseReferenceClock::Unadvise(AdviseCookie cookie)
{
    return schedule_.Remove(cookie);
}

void CBaseReferenceClock::AdviseLoop()
{
    std::chrono::milliseconds wait{1000};
    while (schedule_.WaitForWork(wait)) {
        const int64_t now = GetTime();
        const int64_t next = schedule_.Advise(now);
        // Sleep until the next advise is due by the wall clock, at most a second (the clock
        // may run at another pace); a jump of the clock wakes the thread earlier.
        wait = std::chrono::milliseconds(
            next == 0 ? 1000 : std::clamp<int64_t>(WallMillisecondsFor(next - now), 1, 1000));
    }
}

}  // namespace quarn
