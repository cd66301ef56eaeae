#pragma once

// What may happen when a conversion ends besides closing its file: a PSP movie gets the
// thumbnail a PSP shows in its video list, and a long conversion may power the computer off.

#include <cstdint>

#include "desktop/IPowerControl.h"

namespace quarn {

class IMediaLibrary;

// Writes lastOutputPath's thumbnail (160x120, one second in, same name with ".THM") through the
// encoder library's file-to-file job. GUI thread.
bool MakePspThumbnail(IMediaLibrary& media);

bool ShutDownComputer(uint32_t flags, IPowerControl& power);

// The conversion covered more than half an hour and the user asked for a shut-down.
bool ShouldShutDown(int32_t conversionDuration);

}  // namespace quarn
