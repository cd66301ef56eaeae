#pragma once

// Keeps the screen saver and the display's power saving off while it lives: an inhibition of the
// desktop's screen saver service (org.freedesktop.ScreenSaver over the session bus). Where there
// is no such service, or no session bus, it does nothing.

#include <cstdint>

namespace quarn {

class CDisableScreenSave {
public:
    CDisableScreenSave();
    ~CDisableScreenSave();
    CDisableScreenSave(const CDisableScreenSave&) = delete;
    CDisableScreenSave& operator=(const CDisableScreenSave&) = delete;

    // True while the desktop has granted the inhibition.
    bool Active() const { return cookie_ != 0; }

private:
    uint32_t cookie_ = 0;
};

}  // namespace quarn
