#pragma once

// What may happen when a conversion ends besides closing its file: a PSP movie gets the
// thumbnail a PSP shows in its video list, and a long conversion may power the computer off.

#include <cstdint>

namespace quarn {

class IMediaLibrary;

// Powers the computer off; tests replace it.
class IPowerControl {
public:
    virtual ~IPowerControl() = default;
    // flags: 1 an ordinary shut-down that does not force applications to close.
    virtual bool PowerOff(uint32_t flags) = 0;
};

// Asks systemd-logind over the system bus, interactively, so the desktop's policy applies
// (other users logged in, inhibitors held by other programs).
class LogindPowerControl : public IPowerControl {
public:
    bool PowerOff(uint32_t flags) override;
};

// Writes lastOutputPath's thumbnail (160x120, one second in, same name with ".THM") through the
// encoder library's file-to-file job. GUI thread.
bool MakePspThumbnail(IMediaLibrary& media);

bool ShutDownComputer(uint32_t flags, IPowerControl& power);

// The conversion covered more than half an hour and the user asked for a shut-down.
bool ShouldShutDown(int32_t conversionDuration);

}  // namespace quarn
