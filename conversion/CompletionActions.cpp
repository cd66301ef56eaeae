#include "conversion/CompletionActions.h"

#include "base/Settings.h"
#include "conversion/EncoderArguments.h"
#include "conversion/IMediaLibrary.h"
#include "conversion/OutputNaming.h"
#include "profiles/OutputSettings.h"

namespace quarn {

bool MakePspThumbnail(IMediaLibrary& media)
{
    encoderArguments.Reset();
    encoderArguments.AddOption("-i", OutputSettings.lastOutputPath);
    encoderArguments.AddOption("-an");
    encoderArguments.AddOption("-vframes", "1");
    encoderArguments.AddOption("-s", "160x120");
    encoderArguments.AddOption("-ss", "1");
    encoderArguments.AddOption("-f", "image2");
    OutputSettings.thumbnailPath = PspThumbnailPath(OutputSettings.lastOutputPath);
    encoderArguments.AddOption(OutputSettings.thumbnailPath);
    return media.StartConvert(encoderArguments);
}

bool ShutDownComputer(uint32_t flags, IPowerControl& power)
{
    return power.PowerOff(flags);
}

bool ShouldShutDown(int32_t conversionDuration)
{
    return conversionDuration > 1800 && shutDownWhenDone == 1;
}

}  // namespace quarn
