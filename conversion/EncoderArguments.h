#pragma once

// The encoder's argument vector for a conversion, built from the output settings, the source
// picture and the aspect mode chosen in the range dialog.

#include "conversion/CParamContainer.h"
#include "media/encoder/ScaleOptions.h"
#include "profiles/OutputSettings.h"

namespace quarn {

// The process-wide vector and aspect mode (0 at start-up, not stored between runs).
extern CParamContainer encoderArguments;
extern int aspectMode;

// The source title's stored picture size and its display aspect ratio (0 when unknown), as the
// DVD core reports them.
struct SourcePicture {
    int width = 0;
    int height = 0;
    int aspectX = 0;
    int aspectY = 0;
};

// Appends the crop or pad options for the mode and then "-s WxH"; appends nothing at all when
// any of the four sizes is not above 0. Crops are in output pixels, pads surround the WxH picture.
void AddScaleOptions(CParamContainer& args, int sourceWidth, int sourceHeight, int outputWidth,
                     int outputHeight, int mode);

// Resets args and fills it from settings: input, codecs, size, rates, container and the output
// path, in that fixed order. Trims aspect and audioCodec of blanks in place. DVD pixels are not
// square, so the source's display shape (its height, and a width of height x aspectX / aspectY)
// is what the output is fitted to.
void BuildEncoderArguments(CParamContainer& args, OutputSettingsRecord& settings,
                           const SourcePicture& source, int mode);

// The same for the process-wide vector, settings and aspect mode.
void BuildEncoderArguments(const SourcePicture& source);

}  // namespace quarn
