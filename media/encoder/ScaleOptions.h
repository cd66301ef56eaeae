#pragma once

// How a source picture is fitted to an output size: the crops or pads for the aspect mode and
// the size the picture is scaled to. One rule for the encoder and the Windows Media writer,
// which both honour the aspect mode chosen for a conversion.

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

// The fit of one picture. Crops are in output pixels; pads surround the width x height picture.
struct PictureFit {
    bool valid = false;  // false when any of the four sizes was not above 0
    bool padded = false;
    bool sideways = false;  // the pads or crops are left and right (else top and bottom)
    int width = 0, height = 0;
    int padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;
    int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
};

// sourceWidth is the source's display width (DisplayWidth below).
PictureFit FitPicture(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, int mode);

// The same fit as encoder options: the crop or pad options for the mode and then "-s WxH";
// nothing at all when the fit is not valid.
std::vector<std::pair<std::string, std::string>> ScaleOptions(int sourceWidth, int sourceHeight, int outputWidth,
                                                              int outputHeight, int mode);

// DVD pixels are not square: a picture's width on the screen is its height times the display
// aspect ratio. Without a known ratio, the stored width.
int DisplayWidth(int width, int height, int aspectX, int aspectY);

}  // namespace quarn
