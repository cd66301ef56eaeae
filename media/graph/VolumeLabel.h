#pragma once

// The volume label of a DVD source, as the user would see it in a file manager.

#include <string>

namespace quarn {

// For a disc device or an ISO image: the UDF volume identifier, or the ISO 9660 one when the
// disc has no UDF label. For a folder: the label of the filesystem that holds it, found among
// the labels udev publishes in byLabelDir. Empty when there is none or it cannot be read.
std::string ReadVolumeLabel(const std::string& path,
                            const std::string& byLabelDir = "/dev/disk/by-label");

}  // namespace quarn
