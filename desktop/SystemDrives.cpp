/*
 * Finds the optical drives by listing the block devices, and looks into a drive each time it is
 * asked, keeping no state besides the directory to list.
 */
#include "desktop/SystemDrives.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "media/graph/VolumeLabel.h"

namespace quarn {

std::vector<std::string> SystemDrives::Drives()
{
    std::vector<std::string> drives;
    std::error_code error;
    // With the error code a directory that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(sysBlock_, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sr", 0) == 0) drives.push_back("/dev/" + name);
    }
    // sr2 before sr10.
    std::sort(drives.begin(), drives.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return drives;
}

std::string SystemDrives::Label(const std::string& drive)
{
    // A drive without a disc (or that cannot be read) gives an empty label.
    return ReadVolumeLabel(drive);
}

int SystemDrives::DiscState(const std::string& drive)
{
    // O_NONBLOCK lets the open succeed on a drive without a disc, so its status can still be
    // asked.
    const int fd = ::open(drive.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    const int state = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    ::close(fd);
    // A failed ioctl also gives -1, the same as a failed open.
    return state;
}

}  // namespace quarn
