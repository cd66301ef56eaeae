#pragma once

// The optical drives of this machine: the block devices named sr* under /sys/block, opened as
// /dev/srN; a disc's label is read from the disc itself.

#include "desktop/IDriveList.h"

namespace quarn {

class SystemDrives : public IDriveList {
public:
    explicit SystemDrives(std::string sysBlock = "/sys/block") : sysBlock_(std::move(sysBlock)) {}

    std::vector<std::string> Drives() override;
    std::string Label(const std::string& drive) override;
    // The drive's own status (CDROM_DRIVE_STATUS), without waiting for a disc to spin up.
    int DiscState(const std::string& drive) override;

private:
    std::string sysBlock_;
};

}  // namespace quarn
