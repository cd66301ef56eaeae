#pragma once

// Subpictures (subtitles) of the selected stream: reassembled from their packets, decoded with
// FFmpeg, coloured with the disc's live palette, and blended into the I420 pictures they are
// shown over. Video thread only.

#include <cstdint>
#include <vector>

#include "media/graph/DvdPicture.h"

struct AVCodecContext;

namespace quarn {

// The highlighted menu button: inside its rectangle the subpicture's four pixel codes take
// these colours (palette indices) and opacities instead of their own.
struct DvdHighlight {
    bool on = false;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive, frame pixels
    uint8_t clutIndex[4] = {};
    uint8_t alpha[4] = {};  // 0..255
    bool operator==(const DvdHighlight&) const = default;
};

class DvdSubpictures {
public:
    DvdSubpictures();
    ~DvdSubpictures();
    DvdSubpictures(const DvdSubpictures&) = delete;
    DvdSubpictures& operator=(const DvdSubpictures&) = delete;

    // 16 entries of 0x00YYCrCb.
    void SetClut(const uint32_t* clut);
    // One packet's payload (after the sub-stream byte); pts90k on the timeline or -1.
    void AddPacket(const uint8_t* data, int size, int64_t pts90k);
    // Whether anything is shown at time100ns.
    bool ShowsAt(int64_t time100ns) const;
    // Blends what is shown at time100ns into the picture.
    void Blend(const DvdPicture& picture, int64_t time100ns) const;
    // Forgets partial units and what was showing (after a jump).
    void Clear();
    void SetHighlight(const DvdHighlight& highlight) { highlight_ = highlight; }

private:
    struct Rect {
        int x, y, w, h;
        std::vector<uint8_t> indices;  // 0..3 per pixel
        uint8_t clutIndex[4];
        uint8_t alpha[4];              // 0..255
    };
    struct Shown {
        int64_t start100ns;
        int64_t end100ns;  // INT64_MAX: until the next one
        std::vector<Rect> rects;
    };

    void DecodeUnit();

    AVCodecContext* decoder_ = nullptr;
    uint32_t clut_[16] = {};
    std::vector<uint8_t> unit_;
    std::size_t unitSize_ = 0;
    int64_t unitPts90k_ = -1;
    std::vector<Shown> shown_;
    DvdHighlight highlight_;
};

}  // namespace quarn
