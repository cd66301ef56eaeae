/*
 * Keeps a clock time that moves in one of three ways and hands it to the base clock through
 * GetPrivateTime. In RealTime and Fast mode it grows by the elapsed counter milliseconds times a
 * factor. In Virtual mode queries add tiny steps, while the large moves come from SyncToSample and
 * AdvanceToNextAdvise, which wake the advise thread so that advises now due can fire. mutex_ is
 * held around these moves, and the schedule's lock is taken inside it.
 */
#include "dvd/CVirtualClock.h"

#include "media/graph/DvdTypes.h"

namespace quarn {

namespace {

constexpr int64_t kRealTimeFactor = 10000;  // 100 ns units per millisecond
constexpr int64_t kFastFactor = 80000;      // eight times real time

// SyncToSample's step for a lead, both in 100 ns units: the clock stays about 20 ms behind the
// decoded stream and never overtakes it by more than 10 ms.
int64_t StepFor(int64_t lead)
{
    static constexpr struct {
        int64_t above;
        int64_t step;
    } kSteps[] = {
        {900000, 700000}, {800000, 600000}, {700000, 500000}, {600000, 400000},
        {500000, 300000}, {400000, 200000}, {300000, 100000}, {200000, 50000},
    };
    // Rows run from large to small and the first match wins: a lead of 650000 passes the 600000
    // row and gives 400000. A lead of 200000 or less, negative ones included, gives 0.
    for (const auto& row : kSteps) {
        if (lead > row.above) return row.step;
    }
    return 0;
}

}  // namespace

CVirtualClock::CVirtualClock(MillisecondCounter counter) : CBaseReferenceClock(std::move(counter))
{
    lastTick_ = Milliseconds();
    clockTime_ = static_cast<int64_t>(lastTick_) * kRealTimeFactor;
    // Started last, because the thread calls GetPrivateTime, which needs the fields set above.
    StartAdviseThread();
}

CVirtualClock::~CVirtualClock()
{
    StopAdviseThread();
}

void CVirtualClock::SetMode(ClockMode mode)
{
    std::lock_guard lock(mutex_);
    if (mode_ != ClockMode::Virtual && mode == ClockMode::Virtual) justSwitched_ = true;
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

bool CVirtualClock::Ahead() const
{
    std::lock_guard lock(mutex_);
    return ahead_;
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
    switch (mode_) {
    case ClockMode::RealTime:
        AdvanceRealTime(kRealTimeFactor);
        break;
    case ClockMode::Fast:
        AdvanceRealTime(kFastFactor);
        break;
    case ClockMode::Virtual:
        // Time runs at the real rate from the switch until the first SyncToSample, and as long as
        // the last picture was over 100 ms ahead.
        if (justSwitched_ || ahead_) {
            AdvanceRealTime(kRealTimeFactor);
        } else {
            // The first five queries after a sample add 0.1 ms each, later ones 0.01 ms.
            const int64_t step = stepTotal_ < 5000 ? 1000 : 100;
            clockTime_ += step;
            stepTotal_ += step;
        }
        break;
    }
    return clockTime_;
}

int64_t CVirtualClock::WallMillisecondsFor(int64_t delta100ns)
{
    std::lock_guard lock(mutex_);
    return mode_ == ClockMode::Fast ? delta100ns / kFastFactor : delta100ns / kRealTimeFactor;
}

void CVirtualClock::SyncToSample(int64_t first, int64_t second)
{
    std::lock_guard lock(mutex_);
    if (mode_ != ClockMode::Virtual) return;
    // Restarts the elapsed count, so a later real-time stretch does not add the wall time before
    // this sample.
    lastTick_ = Milliseconds();
    const int64_t lead = first - clockTime_ + second;
    ahead_ = lead > 1000000;
    const int64_t step = StepFor(lead);
    clockTime_ += step;
    // A lead of 210000 gives 50000 + 250000, which puts the clock 90000 (9 ms) past the picture.
    if (step >= 50000) clockTime_ += 250000;
    if (step > 5000 && Schedule().Pending() > 0) TriggerThread();
    justSwitched_ = false;
    stepTotal_ = 0;
}

void CVirtualClock::AdvanceToNextAdvise()
{
    std::lock_guard lock(mutex_);
    if (Schedule().Pending() == 0) return;
    const int64_t next = Schedule().GetNextAdviseTime();
    // Jumps only to an advise at most one second off, landing 5 ms past it: from 20000000 with an
    // advise at 25000000 the clock goes to 25050000.
    if (next != 0 && next > clockTime_ && next - clockTime_ <= 10000000) {
        clockTime_ = next + 50000;
        TriggerThread();
    }
}

bool SetClockMode(uint32_t flags, uint32_t& clockFlags, std::atomic<uint32_t>* controlBlock,
                  CVirtualClock* clock)
{
    clockFlags = flags;
    if (controlBlock) controlBlock[kControlClockMode] = flags;
    if (clock) {
        if (flags & kClockFast) {
            clock->SetMode(ClockMode::Fast);
        } else if (flags & kClockNormal) {
            clock->SetMode(ClockMode::RealTime);
        } else if (flags & kClockConvert) {
            clock->SetMode(ClockMode::Virtual);
        }
    }
    return true;
}

}  // namespace quarn
