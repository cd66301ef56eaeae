#pragma once

// What a conversion run needs from the session (a window's, or a tool's) that owns it: the
// core and its pacing, and a view to show itself in. Every call comes on the GUI thread.

#include <cstdint>
#include <string>

#include "conversion/IRunView.h"
#include "conversion/RunResult.h"

namespace quarn {

class CDvdMpcCore;

// Message box types the run uses.
inline constexpr uint32_t MB_OK = 0x00;
inline constexpr uint32_t MB_YESNO = 0x04;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;

class IConversionOwner {
public:
    virtual ~IConversionOwner() = default;

    // The open DVD's core; nullptr when none is open.
    virtual CDvdMpcCore* Core() = 0;
    // 1 while the player fast-forwards to the main movie after opening.
    virtual bool SeekingMainMovie() = 0;
    // Start without a DVD: the owner's Open command instead.
    virtual void OpenDvd() = 0;
    // The clock-mode flags (1 normal, 2 fast, 4 converting): the clock's speed, and whether the
    // graph is paced by the run's queues instead of the clock.
    virtual void SetClockMode(uint32_t flags) = 0;
    // Holds the graph's delivery back while a run starts, so the range's first pictures wait
    // until the run is ready for them.
    virtual void HoldDelivery(bool hold) = 0;
    // Where the run shows its buttons, range and progress (a view that shows nothing when
    // the owner has none).
    virtual IRunView& RunView() = 0;
    // The run has ended and the owner may start another.
    virtual void ConversionEnded(const RunResult& result) = 0;
};

}  // namespace quarn
