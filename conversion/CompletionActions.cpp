/*
 * Small steps for a conversion's end: a one-picture job handed to the media library, a shut-down
 * passed to the power control, and the test that decides whether to shut down.
 */
#include "conversion/CompletionActions.h"

#include "conversion/IMediaLibrary.h"

namespace quarn {

bool MakePspThumbnail(IMediaLibrary& media, const std::string& movie, const std::string& thumbnail)
{
    EncoderOptions options;
    options.input = movie;
    options.audio = false;
    options.maxFrames = 1;
    options.width = 160;
    options.height = 120;
    options.seekSeconds = 1;
    options.format = "image2";
    options.output = thumbnail;
    return media.StartConvert(options);
}

bool ShutDownComputer(uint32_t flags, IPowerControl& power)
{
    return power.PowerOff(flags);
}

bool ShouldShutDown(int32_t conversionDuration, bool shutDownWhenDone)
{
    // Strictly more: 1800 seconds does not qualify, 1801 does.
    return conversionDuration > 1800 && shutDownWhenDone;
}

}  // namespace quarn
