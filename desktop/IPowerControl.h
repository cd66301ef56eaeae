#pragma once

// Powers the computer off; tests replace it.

#include <cstdint>

namespace quarn {

class IPowerControl {
public:
    virtual ~IPowerControl() = default;
    // flags: 1 an ordinary shut-down that does not force applications to close.
    virtual bool PowerOff(uint32_t flags) = 0;
};

}  // namespace quarn
