/*
 * Scales I420 pictures through one swscale context that is kept from call to call. The packed
 * overload works out plane pointers and strides and passes them to the plane overload, which does
 * the scaling. The size rule for the filter sits in one function, so the numeric flag and the
 * option text cannot disagree.
 */
#include "media/encoder/PictureScaler.h"

#include <mutex>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace quarn {

void AvoidSlowGathers()
{
    // av_force_cpu_flags replaces the whole flag set, so the detected flags are read first and
    // kept.
    static std::once_flag once;
    std::call_once(once, [] { av_force_cpu_flags(av_get_cpu_flags() | AV_CPU_FLAG_SLOW_GATHER); });
}

int ScaleFlagsFor(int width, int height, int targetWidth, int targetHeight)
{
    // 720x480 to 320x240 gives 640 <= 720 and 480 == 480, so bilinear; from 720x576 the height
    // test fails (480 against 576), so bicubic.
    return targetWidth * 2 <= width && targetHeight * 2 == height ? SWS_BILINEAR : SWS_BICUBIC;
}

const char* ScaleFilterFlagsFor(int width, int height, int targetWidth, int targetHeight)
{
    return ScaleFlagsFor(width, height, targetWidth, targetHeight) == SWS_BILINEAR ? "bilinear" : "bicubic";
}

PictureScaler::~PictureScaler()
{
    sws_freeContext(context_);
}

bool PictureScaler::Scale(const uint8_t* const planes[3], const int strides[3], int width, int height,
                          uint8_t* target, int targetWidth, int targetHeight)
{
    if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0) return false;
    // Reuses the context while sizes and filter match; otherwise frees it and makes another. The
    // result must replace context_ even when null, as the old pointer is then dead.
    context_ = sws_getCachedContext(context_, width, height, AV_PIX_FMT_YUV420P, targetWidth, targetHeight,
                                    AV_PIX_FMT_YUV420P,
                                    ScaleFlagsFor(width, height, targetWidth, targetHeight), nullptr, nullptr, nullptr);
    if (!context_) return false;
    uint8_t* targetPlanes[4];
    int targetStrides[4];
    if (av_image_fill_arrays(targetPlanes, targetStrides, target, AV_PIX_FMT_YUV420P, targetWidth, targetHeight,
                             1) < 0) {
        return false;
    }
    const uint8_t* const source[4] = {planes[0], planes[1], planes[2], nullptr};
    const int sourceStrides[4] = {strides[0], strides[1], strides[2], 0};
    return sws_scale(context_, source, sourceStrides, 0, height, targetPlanes, targetStrides) == targetHeight;
}

bool PictureScaler::Scale(const uint8_t* picture, int width, int height, uint8_t* target, int targetWidth,
                          int targetHeight)
{
    uint8_t* planes[4];
    int strides[4];
    if (av_image_fill_arrays(planes, strides, picture, AV_PIX_FMT_YUV420P, width, height, 1) < 0) return false;
    return Scale(planes, strides, width, height, target, targetWidth, targetHeight);
}

}  // namespace quarn
