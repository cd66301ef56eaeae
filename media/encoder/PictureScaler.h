#pragma once

// Scales I420 pictures into tightly packed I420 of another size, with the filter
// ScaleFlagsFor chooses (the encoder's picture filters scale the same way, so a picture scaled
// here encodes as it would there). Keeps its scaler while the sizes stay the same. One per thread.

#include <cstdint>

struct SwsContext;

namespace quarn {

// Tells FFmpeg, once for the process, that gathers are slow. FFmpeg 5.1 says so only of old
// Intel cores, but they are slow on AMD Zen and on Intel cores with the gather-sampling
// microcode fix too; its AVX2 horizontal scaler is built on them and takes half as long again
// as the one it picks otherwise (720x480 to 320x240: 0.185 against 0.125 ms on this project's
// EPYC build machine). Scalers made before the call keep their choice.
void AvoidSlowGathers();

// swscale's filter for a picture shrunk (or grown) from width x height to the target size:
// bilinear where it keeps every other line and shrinks to half or less across (720x480 to
// 320x240: within 0.003 SSIM of bicubic at a quarter less time), bicubic otherwise (bilinear
// lost 0.0025 SSIM on 720x480 to 480x272, where bicubic costs no conversion time: the encoder
// is the slower side there; and 0.003 on PAL's 576 lines to 240).
int ScaleFlagsFor(int width, int height, int targetWidth, int targetHeight);
// The same as the scale filter's flags option.
const char* ScaleFilterFlagsFor(int width, int height, int targetWidth, int targetHeight);

class PictureScaler {
public:
    PictureScaler() { AvoidSlowGathers(); }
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
