#pragma once

// The playback graph's reference clock: real time for watching, eight times real time for the
// fast run to the main movie. Conversions are not paced by the clock at all: the graph then
// delivers as fast as the run's queues take its output.
//
// Threads: GetPrivateTime on the graph's threads and the advise thread, SetMode on the GUI
// thread. mutex_ guards every field.

#include <cstdint>
#include <mutex>

#include "media/clock/CBaseReferenceClock.h"

namespace quarn {

enum class ClockMode : int32_t { RealTime, Fast };

class CVirtualClock : public CBaseReferenceClock {
public:
    explicit CVirtualClock(MillisecondCounter counter = SteadyMilliseconds);
    ~CVirtualClock() override;

    void SetMode(ClockMode mode);
    ClockMode Mode() const;

    // For inspection.
    int64_t ClockTime() const;

protected:
    int64_t GetPrivateTime() override;
    int64_t WallMillisecondsFor(int64_t delta100ns) override;

private:
    void AdvanceRealTime(int64_t factor);  // mutex_ held

    mutable std::mutex mutex_;
    ClockMode mode_ = ClockMode::RealTime;  // guarded by mutex_
    int64_t clockTime_ = 0;                 // guarded by mutex_
    uint32_t lastTick_ = 0;                 // guarded by mutex_
};

// Clock-mode flags of the main window: 1 normal, 2 fast, 4 converting.
enum ClockFlags : uint32_t { kClockNormal = 1, kClockFast = 2, kClockConvert = 4 };

// Stores the flags in clockFlags, then sets the clock's mode: 2 -> Fast, else RealTime (a
// conversion's pacing is the graph's, not the clock's).
void SetClockMode(uint32_t flags, uint32_t& clockFlags, CVirtualClock* clock);

}  // namespace quarn
