#pragma once

// Asks systemd-logind over the system bus, interactively, so the desktop's policy applies
// (other users logged in, inhibitors held by other programs).

#include "desktop/IPowerControl.h"

namespace quarn {

class LogindPowerControl : public IPowerControl {
public:
    bool PowerOff(uint32_t flags) override;
};

}  // namespace quarn
