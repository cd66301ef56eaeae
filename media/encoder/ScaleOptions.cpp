#include "media/encoder/ScaleOptions.h"

namespace quarn {

namespace {

long long MadeEven(long long value)
{
    return value % 2 == 1 ? value + 1 : value;
}

void AddSplit(std::vector<std::pair<std::string, std::string>>& out, const char* first, const char* second,
              long long amount)
{
    // An odd amount cannot be halved evenly: the second side takes the extra pixels.
    const long long extra = amount % 2 == 0 ? 0 : 1;
    out.emplace_back(first, std::to_string(amount - extra));
    out.emplace_back(second, std::to_string(amount + extra));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ScaleOptions(int sourceWidth, int sourceHeight, int outputWidth,
                                                              int outputHeight, int mode)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (sourceWidth <= 0 || sourceHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return out;
    const long long sw = sourceWidth;
    const long long sh = sourceHeight;
    const long long ow = outputWidth;
    const long long oh = outputHeight;
    long long width = ow;
    long long height = oh;
    const bool outputNarrower = static_cast<double>(ow) / static_cast<double>(oh) <
                                static_cast<double>(sw) / static_cast<double>(sh);

    if (mode == kAspectPad) {
        if (outputNarrower) {
            height = MadeEven((sh * ow) / sw);
            AddSplit(out, "-padtop", "-padbottom", (oh - height) / 2);
        } else {
            width = MadeEven((sw * oh) / sh);
            AddSplit(out, "-padleft", "-padright", (ow - width) / 2);
        }
        out.emplace_back("-padcolor", "000000");
    } else if (mode == kAspectCrop) {
        if (outputNarrower) {
            const long long scaledWidth = MadeEven((sw * oh) / sh);
            AddSplit(out, "-cropleft", "-cropright", (scaledWidth - ow) / 2);
        } else {
            const long long scaledHeight = MadeEven((sh * ow) / sw);
            AddSplit(out, "-croptop", "-cropbottom", (scaledHeight - oh) / 2);
        }
    }
    out.emplace_back("-s", std::to_string(width) + "x" + std::to_string(height));
    return out;
}

}  // namespace quarn
