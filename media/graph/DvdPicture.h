#pragma once

// An I420 picture where it lies: its three planes (Y, U, V) and the bytes from one line to the
// next in each. The data feed's pictures are lent for the length of the call.

#include <cstdint>

namespace quarn {

struct DvdPicture {
    uint8_t* planes[3] = {};
    int32_t strides[3] = {};
    int32_t width = 0;
    int32_t height = 0;
    // Where in its title the picture is shown (90 kHz), -1 when it is not placed in one.
    int64_t titleTime90k = -1;
};

// A picture stored as one block: Y, then U, then V, each line as long as the plane is wide.
DvdPicture PackedPicture(uint8_t* data, int32_t width, int32_t height);

// Copies a picture into another of the same size, line by line.
void CopyPicture(const DvdPicture& from, const DvdPicture& to);

}  // namespace quarn
