#pragma once

// How a source picture is fitted to an output size, as encoder options: the crop or pad
// options for the mode and then "-s WxH". Shared by the encoder's argument vector and the
// Windows Media writer, which both honour the aspect mode chosen for a conversion.

#include <string>
#include <utility>
#include <vector>

namespace quarn {

// How the DVD picture is fitted to the output size.
enum AspectMode : int {
    kAspectStretch = 0,  // scale to the output size, whatever its shape
    kAspectPad = 1,      // keep the picture's aspect ratio and fill the rest with black bars
    kAspectCrop = 2,     // cut off what does not fit the output's shape
};

// Nothing at all when any of the four sizes is not above 0. Crops are in output pixels, pads
// surround the WxH picture. sourceWidth is the source's display width.
std::vector<std::pair<std::string, std::string>> ScaleOptions(int sourceWidth, int sourceHeight, int outputWidth,
                                                              int outputHeight, int mode);

}  // namespace quarn
