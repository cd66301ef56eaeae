/*
 * Works out in whole pixels how a source picture meets an output size and writes that fit as
 * encoder options. FitPicture compares the two shapes, derives the scaled side, made even, and
 * splits the surplus between two edges; ScaleOptions only turns its result into text. Sizes are
 * multiplied as 64-bit values before dividing, so the product of two ints cannot overflow.
 */
#include "media/encoder/ScaleOptions.h"

#include <cstdint>

namespace quarn {

namespace {

long long MadeEven(long long value)
{
    return value % 2 == 1 ? value + 1 : value;
}

// An odd amount cannot be halved evenly: the second side takes the extra pixels.
void Split(long long amount, int& first, int& second)
{
    // amount is half the surplus. 59 becomes 58 and 60: both even, and their sum is still 118.
    const long long extra = amount % 2 == 0 ? 0 : 1;
    first = static_cast<int>(amount - extra);
    second = static_cast<int>(amount + extra);
}

}  // namespace

PictureFit FitPicture(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, int mode)
{
    PictureFit fit;
    if (sourceWidth <= 0 || sourceHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return fit;
    const long long sw = sourceWidth;
    const long long sh = sourceHeight;
    const long long ow = outputWidth;
    const long long oh = outputHeight;
    long long width = ow;
    long long height = oh;
    // Strict, so equal shapes count as not narrower: 640x480 padded to 320x240 takes the sideways
    // branch with width 320 and both pads 0.
    const bool outputNarrower = static_cast<double>(ow) / static_cast<double>(oh) <
                                static_cast<double>(sw) / static_cast<double>(sh);
    if (mode == kAspectPad) {
        fit.padded = true;
        fit.sideways = !outputNarrower;
        if (outputNarrower) {
            height = MadeEven((sh * ow) / sw);
            Split((oh - height) / 2, fit.padTop, fit.padBottom);
        } else {
            // 640x480 into 480x272: 640 * 272 / 480 is 362, and (480 - 362) / 2 = 59 splits into
            // pads of 58 and 60.
            width = MadeEven((sw * oh) / sh);
            Split((ow - width) / 2, fit.padLeft, fit.padRight);
        }
    } else if (mode == kAspectCrop) {
        fit.sideways = outputNarrower;
        if (outputNarrower) {
            // The crop is measured on the picture already scaled to the output height: 853x480 to
            // 320x240 is 426 wide, 106 too many, so 52 and 54 go. width and height stay the output
            // size.
            Split((MadeEven((sw * oh) / sh) - ow) / 2, fit.cropLeft, fit.cropRight);
        } else {
            Split((MadeEven((sh * ow) / sw) - oh) / 2, fit.cropTop, fit.cropBottom);
        }
    }
    fit.valid = true;
    fit.width = static_cast<int>(width);
    fit.height = static_cast<int>(height);
    return fit;
}

std::vector<std::pair<std::string, std::string>> ScaleOptions(int sourceWidth, int sourceHeight, int outputWidth,
                                                              int outputHeight, int mode)
{
    std::vector<std::pair<std::string, std::string>> out;
    const PictureFit fit = FitPicture(sourceWidth, sourceHeight, outputWidth, outputHeight, mode);
    if (!fit.valid) return out;
    auto add = [&](const char* option, int value) { out.emplace_back(option, std::to_string(value)); };
    if (fit.padded) {
        add(fit.sideways ? "-padleft" : "-padtop", fit.sideways ? fit.padLeft : fit.padTop);
        add(fit.sideways ? "-padright" : "-padbottom", fit.sideways ? fit.padRight : fit.padBottom);
        out.emplace_back("-padcolor", "000000");
    } else if (mode == kAspectCrop) {
        add(fit.sideways ? "-cropleft" : "-croptop", fit.sideways ? fit.cropLeft : fit.cropTop);
        add(fit.sideways ? "-cropright" : "-cropbottom", fit.sideways ? fit.cropRight : fit.cropBottom);
    }
    out.emplace_back("-s", std::to_string(fit.width) + "x" + std::to_string(fit.height));
    return out;
}

int DisplayWidth(int width, int height, int aspectX, int aspectY)
{
    if (aspectX <= 0 || aspectY <= 0) return width;
    // 720x480 at 16:9 gives 480 * 16 / 9 = 853, the fraction dropped.
    return static_cast<int>(static_cast<int64_t>(height) * aspectX / aspectY);
}

}  // namespace quarn
