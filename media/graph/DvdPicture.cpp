/*
 * Describes and copies I420 pictures through libavutil's image helpers, without allocating or
 * owning pixel memory.
 */
#include "media/graph/DvdPicture.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace quarn {

DvdPicture PackedPicture(uint8_t* data, int32_t width, int32_t height)
{
    DvdPicture picture;
    uint8_t* planes[4];
    int strides[4];
    // Alignment 1 means no padding: at 720x480, U starts at byte 345600 and V at 432000. On
    // failure the returned picture has null planes and zero size.
    if (av_image_fill_arrays(planes, strides, data, AV_PIX_FMT_YUV420P, width, height, 1) < 0) return picture;
    for (int plane = 0; plane < 3; ++plane) {
        picture.planes[plane] = planes[plane];
        picture.strides[plane] = strides[plane];
    }
    picture.width = width;
    picture.height = height;
    return picture;
}

void CopyPicture(const DvdPicture& from, const DvdPicture& to)
{
    const uint8_t* source[4] = {from.planes[0], from.planes[1], from.planes[2], nullptr};
    const int sourceStrides[4] = {from.strides[0], from.strides[1], from.strides[2], 0};
    uint8_t* target[4] = {to.planes[0], to.planes[1], to.planes[2], nullptr};
    int targetStrides[4] = {to.strides[0], to.strides[1], to.strides[2], 0};
    // The size comes from the source alone, so the target's planes must hold at least that much.
    av_image_copy(target, targetStrides, source, sourceStrides, AV_PIX_FMT_YUV420P, from.width, from.height);
}

}  // namespace quarn
