/*
 * Gathers packet payloads into whole subpicture units, decodes each unit to bitmaps of 2-bit pixel
 * codes, and keeps them in a list of timed entries. AddPacket calls DecodeUnit once a unit is
 * complete, and ShowsAt and Blend then search the list by time. Colours stay as palette indices
 * until Blend looks them up, so a new palette or highlight also affects subpictures already
 * decoded. If no decoder could be opened, units are dropped and nothing is ever shown.
 */
#include "media/graph/DvdSubpictures.h"

#include <algorithm>
#include <climits>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace quarn {

DvdSubpictures::DvdSubpictures()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec) return;
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_) return;
    // The decoder takes its palette only when opened: give it the CLUT indices as colours and
    // apply the live palette ourselves.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "palette",
                "000000,000001,000002,000003,000004,000005,000006,000007,"
                "000008,000009,00000a,00000b,00000c,00000d,00000e,00000f", 0);
    // On failure this also sets decoder_ to null, which Clear and DecodeUnit test for.
    if (avcodec_open2(decoder_, codec, &options) < 0) avcodec_free_context(&decoder_);
    av_dict_free(&options);
}

DvdSubpictures::~DvdSubpictures()
{
    avcodec_free_context(&decoder_);
}

void DvdSubpictures::SetClut(const uint32_t* clut)
{
    std::memcpy(clut_, clut, sizeof clut_);
}

// The palette and the highlight are kept; only stream data goes.
void DvdSubpictures::Clear()
{
    unit_.clear();
    unitSize_ = 0;
    shown_.clear();
    if (decoder_) avcodec_flush_buffers(decoder_);
}

void DvdSubpictures::AddPacket(const uint8_t* data, int size, int64_t pts90k)
{
    if (size <= 0) return;
    if (unit_.empty()) {
        // A unit starts with its 16-bit size and may span several packets.
        if (size < 2) return;
        unitSize_ = (static_cast<std::size_t>(data[0]) << 8) | data[1];
        // The unit takes the time of its first packet; times on continuation packets are ignored.
        unitPts90k_ = pts90k;
        // unit_ is still empty here, so the next packet is read as the start of a new unit.
        if (unitSize_ < 4) return;
    }
    unit_.insert(unit_.end(), data, data + size);
    if (unit_.size() >= unitSize_) {
        // Drops bytes beyond the declared size. With a first packet starting 0x0A 0x2C the size is
        // 2604, so packets of 2000 and 700 bytes give 2700, cut to 2604.
        unit_.resize(unitSize_);
        DecodeUnit();
        unit_.clear();
    }
}

void DvdSubpictures::DecodeUnit()
{
    // A unit without a time cannot be placed on the timeline and is dropped.
    if (!decoder_ || unitPts90k_ < 0) return;
    AVPacket* packet = av_packet_alloc();
    // FFmpeg needs padding after the input data, which av_new_packet allocates and unit_ lacks.
    if (!packet || av_new_packet(packet, static_cast<int>(unit_.size())) < 0) {
        av_packet_free(&packet);
        return;
    }
    std::memcpy(packet->data, unit_.data(), unit_.size());
    packet->pts = unitPts90k_;
    AVSubtitle subtitle{};
    int got = 0;
    const int result = avcodec_decode_subtitle2(decoder_, &subtitle, &got, packet);
    av_packet_free(&packet);
    if (result < 0 || !got) return;
    // 90 kHz ticks become 100 ns units by 1000/9 (90000 ticks give 10000000), and the display
    // times are milliseconds, hence 10000.
    const int64_t start = unitPts90k_ * 1000 / 9 + static_cast<int64_t>(subtitle.start_display_time) * 10000;
    // An end time of 0 or UINT32_MAX means no end was given, so the entry stays until a later one
    // cuts it short.
    Shown shown{start,
                subtitle.end_display_time == UINT32_MAX || subtitle.end_display_time == 0
                    ? INT64_MAX
                    : unitPts90k_ * 1000 / 9 + static_cast<int64_t>(subtitle.end_display_time) * 10000,
                {}};
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* r = subtitle.rects[i];
        if (r->type != SUBTITLE_BITMAP || r->w <= 0 || r->h <= 0) continue;
        Rect rect{r->x, r->y, r->w, r->h, {}, {}, {}};
        rect.indices.resize(static_cast<size_t>(r->w) * r->h);
        // Copied row by row because the decoder's line size may differ from the width.
        for (int y = 0; y < r->h; ++y) {
            std::memcpy(rect.indices.data() + static_cast<ptrdiff_t>(y) * r->w,
                        r->data[0] + static_cast<ptrdiff_t>(y) * r->linesize[0], static_cast<size_t>(r->w));
        }
        const auto* palette = reinterpret_cast<const uint32_t*>(r->data[1]);
        for (int k = 0; k < 4 && k < r->nb_colors; ++k) {
            // The decoder was opened with each colour equal to its own index, so the low four bits
            // give the CLUT index; the top byte is the opacity.
            rect.clutIndex[k] = static_cast<uint8_t>(palette[k] & 0x0f);
            rect.alpha[k] = static_cast<uint8_t>(palette[k] >> 24);
        }
        for (int k = r->nb_colors; k < 4; ++k) rect.clutIndex[k] = rect.alpha[k] = 0;
        shown.rects.push_back(std::move(rect));
    }
    avsubtitle_free(&subtitle);
    // A new subpicture replaces what showed before it.
    for (Shown& earlier : shown_) earlier.end100ns = std::min(earlier.end100ns, start);
    // Entries that ended within the last two seconds (20000000 units) before the new start are
    // kept, so pictures with earlier times still find theirs.
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [&](const Shown& s) { return s.end100ns <= start - 20000000; }),
                 shown_.end());
    shown_.push_back(std::move(shown));
}

bool DvdSubpictures::ShowsAt(int64_t time100ns) const
{
    for (const Shown& shown : shown_) {
        // An entry without bitmaps shows nothing, though it has still ended the ones before it.
        if (time100ns >= shown.start100ns && time100ns < shown.end100ns && !shown.rects.empty()) return true;
    }
    return false;
}

void DvdSubpictures::Blend(const DvdPicture& picture, int64_t time100ns) const
{
    const int width = picture.width;
    const int height = picture.height;
    uint8_t* yPlane = picture.planes[0];
    uint8_t* uPlane = picture.planes[1];
    uint8_t* vPlane = picture.planes[2];
    for (const Shown& shown : shown_) {
        if (time100ns < shown.start100ns || time100ns >= shown.end100ns) continue;
        for (const Rect& rect : shown.rects) {
            for (int y = 0; y < rect.h; ++y) {
                const int py = rect.y + y;
                if (py < 0 || py >= height) continue;
                for (int x = 0; x < rect.w; ++x) {
                    const int px = rect.x + x;
                    if (px < 0 || px >= width) continue;
                    const uint8_t index = rect.indices[static_cast<size_t>(y) * rect.w + x] & 3;
                    // Decided per pixel, so a bitmap may lie partly inside the highlight. Both
                    // edges are inclusive.
                    const bool lit = highlight_.on && px >= highlight_.x0 && px <= highlight_.x1 &&
                                     py >= highlight_.y0 && py <= highlight_.y1;
                    const int alpha = lit ? highlight_.alpha[index] : rect.alpha[index];
                    if (alpha == 0) continue;
                    const uint32_t colour = clut_[(lit ? highlight_.clutIndex[index] : rect.clutIndex[index]) & 0x0f];  // 0x00YYCrCb
                    const int cy = (colour >> 16) & 0xff;
                    const int cr = (colour >> 8) & 0xff;
                    const int cb = colour & 0xff;
                    uint8_t& luma = yPlane[static_cast<ptrdiff_t>(py) * picture.strides[0] + px];
                    // Weighted average: luma 100 under colour 200 at alpha 128 gives (12700 +
                    // 25600) / 255 = 150; alpha 255 replaces the pixel.
                    luma = static_cast<uint8_t>((luma * (255 - alpha) + cy * alpha) / 255);
                    // I420 has one chroma sample per 2x2 luma pixels, so only the pixel with even
                    // coordinates blends it; otherwise it would be blended up to four times.
                    if ((px & 1) == 0 && (py & 1) == 0) {
                        uint8_t& u = uPlane[static_cast<ptrdiff_t>(py / 2) * picture.strides[1] + px / 2];
                        uint8_t& v = vPlane[static_cast<ptrdiff_t>(py / 2) * picture.strides[2] + px / 2];
                        u = static_cast<uint8_t>((u * (255 - alpha) + cb * alpha) / 255);
                        v = static_cast<uint8_t>((v * (255 - alpha) + cr * alpha) / 255);
                    }
                }
            }
        }
    }
}

}  // namespace quarn
