#pragma once

// The playback graph's reference clock. Real time for watching, eight times real time for the
// fast run to the main movie, and a virtual mode for conversions: the clock then only creeps
// forward when asked and is pulled to each decoded picture's time (SyncToSample) and to the
// next pending advise by an idle conversion worker (AdvanceToNextAdvise), so the graph delivers
// as fast as decoding and encoding allow.
//
// Threads: GetPrivateTime on the graph's threads and the advise thread, SyncToSample on the
// video delivery thread, AdvanceToNextAdvise on the conversion worker, SetMode on the GUI
// thread. mutex_ guards every field for the whole of each operation; the schedule is asked
// only while holding it.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "media/clock/CBaseReferenceClock.h"

namespace quarn {

enum class ClockMode : int32_t { RealTime, Fast, Virtual };

class CVirtualClock : public CBaseReferenceClock {
public:
    explicit CVirtualClock(MillisecondCounter counter = SteadyMilliseconds);
    ~CVirtualClock() override;

    void SetMode(ClockMode mode);
    ClockMode Mode() const;

    // first + second is the picture's due time; only in Virtual mode.
    void SyncToSample(int64_t first, int64_t second);
    void AdvanceToNextAdvise();

    // For inspection.
    int64_t ClockTime() const;
    bool Ahead() const;

protected:
    int64_t GetPrivateTime() override;
    int64_t WallMillisecondsFor(int64_t delta100ns) override;

private:
    void AdvanceRealTime(int64_t factor);  // mutex_ held

    mutable std::mutex mutex_;
    ClockMode mode_ = ClockMode::RealTime;  // guarded by mutex_
    int64_t clockTime_ = 0;                 // guarded by mutex_
    uint32_t lastTick_ = 0;                 // guarded by mutex_
    bool justSwitched_ = false;             // guarded by mutex_
    int64_t stepTotal_ = 0;                 // guarded by mutex_
    bool ahead_ = false;                    // guarded by mutex_
};

// Clock-mode flags of the main window: 1 normal, 2 fast, 4 converting.
enum ClockFlags : uint32_t { kClockNormal = 1, kClockFast = 2, kClockConvert = 4 };

// Stores the flags in clockFlags and in word 6 of the control block (eight atomic words) shared with the decoder
// library (when given), then sets the clock's mode: 2 -> Fast, else 1 -> RealTime, else
// 4 -> Virtual, else unchanged. Returns true.
bool SetClockMode(uint32_t flags, uint32_t& clockFlags, std::atomic<uint32_t>* controlBlock,
                  CVirtualClock* clock);

}  // namespace quarn
