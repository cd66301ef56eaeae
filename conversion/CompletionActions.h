#pragma once

// What may happen when a conversion ends besides closing its file: a PSP movie gets the
// thumbnail a PSP shows in its video list, and a long conversion may power the computer off.

#include <cstdint>
#include <string>

#include "desktop/IPowerControl.h"

namespace quarn {

class IMediaLibrary;

// Writes a PSP movie's thumbnail (160x120, one second in) into thumbnail through the encoder's
// file-to-file job. GUI thread.
bool MakePspThumbnail(IMediaLibrary& media, const std::string& movie, const std::string& thumbnail);

bool ShutDownComputer(uint32_t flags, IPowerControl& power);

// The conversion covered more than half an hour and the user asked for a shut-down.
bool ShouldShutDown(int32_t conversionDuration, bool shutDownWhenDone);

}  // namespace quarn
