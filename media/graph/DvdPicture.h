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
};

// A picture stored as one block: Y, then U, then V, each line as long as the plane is wide.
DvdPicture PackedPicture(uint8_t* data, int32_t width, int32_t height);

// Copies a picture into another of the same size, line by line.
void CopyPicture(const DvdPicture& from, const DvdPicture& to);

}  // namespace quarn
