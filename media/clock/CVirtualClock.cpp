/*
 * Counts clock time from a millisecond counter at one of two speeds. Time is only brought up to
 * date when GetPrivateTime or SetMode runs, each adding what elapsed since lastTick_ under mutex_.
 * ClockTime therefore shows the value of the last update, not the present time.
 */
#include "media/clock/CVirtualClock.h"

namespace quarn {

namespace {

constexpr int64_t kRealTimeFactor = 10000;  // 100 ns units per millisecond
constexpr int64_t kFastFactor = 80000;      // eight times real time

}  // namespace

CVirtualClock::CVirtualClock(MillisecondCounter counter) : CBaseReferenceClock(std::move(counter))
{
    lastTick_ = Milliseconds();
    clockTime_ = static_cast<int64_t>(lastTick_) * kRealTimeFactor;
    // Comes after the fields are set, because the new thread may call GetPrivateTime at once.
    StartAdviseThread();
}

CVirtualClock::~CVirtualClock()
{
    // Joins the thread while this class's mutex_ and overrides still exist.
    StopAdviseThread();
}

void CVirtualClock::SetMode(ClockMode mode)
{
    std::lock_guard lock(mutex_);
    // The time so far counts at the old speed.
    AdvanceRealTime(mode_ == ClockMode::Fast ? kFastFactor : kRealTimeFactor);
    // Changed only after the update above: 100 ms spent in Fast add 8000000 units, even when the
    // new mode is RealTime.
    mode_ = mode;
}

ClockMode CVirtualClock::Mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

int64_t CVirtualClock::ClockTime() const
{
    std::lock_guard lock(mutex_);
    return clockTime_;
}

void CVirtualClock::AdvanceRealTime(int64_t factor)
{
    const uint32_t now = Milliseconds();
    // Unsigned difference: the 32-bit counter wraps after 49.7 days.
    clockTime_ += static_cast<int64_t>(static_cast<uint32_t>(now - lastTick_)) * factor;
    lastTick_ = now;
}

int64_t CVirtualClock::GetPrivateTime()
{
    std::lock_guard lock(mutex_);
    AdvanceRealTime(mode_ == ClockMode::Fast ? kFastFactor : kRealTimeFactor);
    return clockTime_;
}

int64_t CVirtualClock::WallMillisecondsFor(int64_t delta100ns)
{
    std::lock_guard lock(mutex_);
    // The inverse of AdvanceRealTime: 8000000 units take 100 ms in Fast and 800 ms in RealTime.
    return mode_ == ClockMode::Fast ? delta100ns / kFastFactor : delta100ns / kRealTimeFactor;
}

void SetClockMode(uint32_t flags, uint32_t& clockFlags, CVirtualClock* clock)
{
    clockFlags = flags;
    if (clock) clock->SetMode(flags & kClockFast ? ClockMode::Fast : ClockMode::RealTime);
}

}  // namespace quarn
