#pragma once

// Scales I420 pictures into tightly packed I420 of another size, bilinearly (the encoder's
// picture filters scale the same way, so a picture scaled here encodes as it would there).
// Keeps its scaler while the sizes stay the same. One per thread.

#include <cstdint>

struct SwsContext;

namespace quarn {

class PictureScaler {
public:
    PictureScaler() = default;
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // planes/strides: Y, U, V of a width x height picture. False when the sizes cannot be scaled.
    bool Scale(const uint8_t* const planes[3], const int strides[3], int width, int height, uint8_t* target,
               int targetWidth, int targetHeight);
    // The same for a tightly packed picture (width x height x 3 / 2 bytes).
    bool Scale(const uint8_t* picture, int width, int height, uint8_t* target, int targetWidth, int targetHeight);

private:
    SwsContext* context_ = nullptr;
};

}  // namespace quarn
