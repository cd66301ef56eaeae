#include "media/graph/VideoEndTracker.h"

#include <algorithm>

namespace quarn {

namespace {

// Frame lengths (90 kHz) of the sequence header's frame_rate_code.
int64_t PeriodOf(int code)
{
    switch (code) {
    case 1: return 3754;  // 23.976
    case 2: return 3750;  // 24
    case 3: return 3600;  // 25
    case 4: return 3003;  // 29.97
    case 5: return 3000;  // 30
    case 6: return 1800;  // 50
    case 7: return 1502;  // 59.94 (1501.5)
    case 8: return 1500;  // 60
    default: return 0;
    }
}

}  // namespace

void VideoEndTracker::Reset()
{
    shift_ = 0xFFFFFFFF;
    wanted_ = have_ = 0;
    packetPts_ = carriedPts_ = picturePts_ = -1;
    pictureSeen_ = false;
    gopStart_ = -1;
    gopRepeats_ = false;
    end_ = -1;
}

void VideoEndTracker::Feed(const uint8_t* data, int size, int64_t pts)
{
    // A start code begun in the previous packet is that packet's.
    carriedPts_ = packetPts_;
    packetPts_ = pts;
    for (int i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        if (wanted_ > 0) {
            header_[have_++] = byte;
            if (--wanted_ == 0) OnHeaderBytes();
        }
        shift_ = (shift_ << 8) | byte;
        if ((shift_ & 0xFFFFFF00) == 0x00000100) OnStartCode(byte, i < 3);
    }
}

void VideoEndTracker::OnStartCode(uint8_t code, bool begunBefore)
{
    wanted_ = have_ = 0;
    if (code == 0x00) {
        // A picture: the packet's timestamp is the first picture's that starts in it.
        int64_t& pts = begunBefore ? carriedPts_ : packetPts_;
        picturePts_ = pts;
        pts = -1;
        pictureSeen_ = true;
        code_ = code;
        wanted_ = 2;  // its temporal reference
    } else if (code == 0xB8) {
        // A group of pictures: its temporal references count from 0 again.
        gopStart_ = -1;
        gopRepeats_ = false;
    } else if (code == 0xB3 || code == 0xB5) {
        code_ = code;
        wanted_ = 4;
    }
}

void VideoEndTracker::OnHeaderBytes()
{
    if (code_ == 0x00) {
        temporalReference_ = (header_[0] << 2) | (header_[1] >> 6);
        return;
    }
    if (code_ == 0xB3) {
        if (const int64_t period = PeriodOf(header_[3] & 0x0F)) period_ = period;
        return;
    }
    // The picture coding extension (identifier 8) holds the picture structure and the
    // repeat_first_field flag.
    if ((header_[0] >> 4) != 8 || !pictureSeen_) return;
    pictureSeen_ = false;
    const bool framePicture = (header_[2] & 3) == 3;
    const bool repeatFirstField = header_[3] & 0x02;
    gopRepeats_ = gopRepeats_ || repeatFirstField;
    // A field picture is timed by its pair's first field: the pair is shown for a frame.
    const int64_t shown = framePicture && repeatFirstField ? period_ * 3 / 2 : period_;
    if (picturePts_ >= 0) {
        end_ = std::max(end_, picturePts_ + shown);
        // Without repeated fields a group's pictures are shown a frame apart in the order of
        // their temporal references: the untimed ones (a packet times only the first picture
        // that starts in it) are placed from a timed one.
        if (framePicture && !gopRepeats_) gopStart_ = picturePts_ - static_cast<int64_t>(temporalReference_) * period_;
    } else if (gopStart_ >= 0 && !gopRepeats_) {
        end_ = std::max(end_, gopStart_ + static_cast<int64_t>(temporalReference_) * period_ + shown);
    }
    picturePts_ = -1;
}

}  // namespace quarn
