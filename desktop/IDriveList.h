#pragma once

// The optical drives the system has and the volume label of the disc in each (empty without a
// disc). Behind an interface so the open dialog can be tested with drives of its own.

#include <string>
#include <vector>

namespace quarn {

class IDriveList {
public:
    virtual ~IDriveList() = default;
    // The drives' device paths, e.g. "/dev/sr0", in a stable order.
    virtual std::vector<std::string> Drives() = 0;
    // The label of the disc in a drive; empty when it holds none.
    virtual std::string Label(const std::string& drive) = 0;
    // A cheap look at whether a disc is in (or the tray open, or the drive busy): any change
    // means a disc came or went. Asked every few seconds while a window shows the drives.
    virtual int DiscState(const std::string& drive) = 0;
};

}  // namespace quarn
