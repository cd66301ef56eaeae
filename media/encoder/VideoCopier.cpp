#include "media/encoder/VideoCopier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quarn {

namespace {

constexpr uint8_t kPicture = 0x00;
constexpr uint8_t kSequence = 0xB3;
constexpr uint8_t kExtension = 0xB5;
constexpr uint8_t kGroup = 0xB8;
// An access unit wider than this is no picture of a DVD (its buffer holds 224 KB): the stream
// is garbage there, and what was collected goes.
constexpr size_t kLongestUnit = 2 << 20;

// A field's length (90 kHz) for MPEG-2's frame rate codes.
double FieldTicks(int rateCode)
{
    switch (rateCode) {
    case 1: return 90000.0 * 1001 / 24000 / 2;
    case 2: return 90000.0 / 24 / 2;
    case 3: return 90000.0 / 25 / 2;
    case 4: return 90000.0 * 1001 / 30000 / 2;
    case 5: return 90000.0 / 30 / 2;
    case 6: return 90000.0 / 50 / 2;
    case 7: return 90000.0 * 1001 / 60000 / 2;
    case 8: return 90000.0 / 60 / 2;
    default: return 0;
    }
}

}  // namespace

VideoCopier::VideoCopier(const EncoderTrack& track, Emit emit) : TrackWriter(track, std::move(emit))
{
    packet_ = av_packet_alloc();
}

VideoCopier::~VideoCopier()
{
    av_packet_free(&packet_);
}

bool VideoCopier::Describe(AVStream* stream)
{
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_MPEG2VIDEO;
    p->width = track_.width > 0 ? track_.width : 720;
    p->height = track_.height > 0 ? track_.height : 480;
    if (track_.aspectX > 0 && track_.aspectY > 0) {
        av_reduce(&p->sample_aspect_ratio.num, &p->sample_aspect_ratio.den, int64_t{track_.aspectX} * p->height,
                  int64_t{track_.aspectY} * p->width, 1 << 20);
        stream->sample_aspect_ratio = p->sample_aspect_ratio;
    }
    stream->time_base = {1, 90000};
    DescribeCommon(stream);
    return true;
}

int64_t VideoCopier::TakePtsAt(size_t offset)
{
    // The packet the byte came in: the last one starting at or before it.
    Timed* in = nullptr;
    for (Timed& t : times_) {
        if (t.offset > offset) break;
        in = &t;
    }
    if (!in || in->taken) return -1;
    in->taken = true;
    return in->pts90k;
}

bool VideoCopier::Add(int64_t time100ns, int32_t, const uint8_t* data, int32_t size)
{
    if (size <= 0) return true;
    // 100 ns back to the disc's 90 kHz (the times were made from it, rounded down).
    const int64_t pts90k = time100ns < 0 ? -1 : (time100ns * 9 + 999) / 1000;
    // An untimed packet continues the one before; a timed one names its own bytes.
    times_.push_back({buffer_.size(), pts90k});
    buffer_.insert(buffer_.end(), data, data + size);
    Scan();
    if (!error_.empty()) return false;
    // What was cut off goes: keep the buffer from the current unit on.
    if (unitStart_ > (1 << 16)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(unitStart_));
        scanned_ -= unitStart_;
        pictureAt_ = pictureAt_ >= unitStart_ ? pictureAt_ - unitStart_ : 0;
        std::vector<Timed> kept;
        Timed carried{0, -1, true};
        for (const Timed& t : times_) {
            if (t.offset <= unitStart_) {
                carried = {0, t.pts90k, t.taken};
                continue;
            }
            kept.push_back({t.offset - unitStart_, t.pts90k, t.taken});
        }
        // The bytes at the new start keep the time of the packet they came in.
        kept.insert(kept.begin(), carried);
        times_ = std::move(kept);
        unitStart_ = 0;
    }
    if (buffer_.size() - unitStart_ > kLongestUnit) {
        buffer_.clear();
        times_.clear();
        group_.clear();
        scanned_ = unitStart_ = pictureAt_ = 0;
        unitHasPicture_ = false;
    }
    return error_.empty();
}

// Cuts the buffer at the start codes that begin an access unit: a sequence or group header, or
// a picture header, after the current unit's picture.
void VideoCopier::Scan()
{
    // scanned_: where the next start code's 0x01 byte may be (the two zeros before it are
    // looked back at, so codes split between packets are found).
    const uint8_t* b = buffer_.data();
    const size_t size = buffer_.size();
    size_t at = std::max<size_t>(scanned_, 2);
    while (at + 1 < size) {
        const void* one = std::memchr(b + at, 0x01, size - 1 - at);
        if (!one) {
            at = size - 1;
            break;
        }
        const size_t p = static_cast<size_t>(static_cast<const uint8_t*>(one) - b);
        at = p + 1;
        if (b[p - 1] != 0 || b[p - 2] != 0) continue;
        const size_t code = p - 2;  // the start code's first byte
        const uint8_t kind = b[p + 1];
        if (kind == kPicture || kind == kSequence || kind == kGroup) {
            if (unitHasPicture_) EndUnit(code);
            if (kind == kPicture) {
                unitHasPicture_ = true;
                pictureAt_ = code;
            }
        }
    }
    scanned_ = at;
}

void VideoCopier::EndUnit(size_t end)
{
    Picture picture;
    picture.data.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(unitStart_),
                        buffer_.begin() + static_cast<std::ptrdiff_t>(end));
    picture.pts90k = TakePtsAt(pictureAt_);
    ReadHeaders(picture);
    unitStart_ = end;
    unitHasPicture_ = false;
    if (picture.groupStart && !group_.empty()) FlushGroup();
    group_.push_back(std::move(picture));
}

// The headers of one access unit: the group's, the picture's and its coding extension.
void VideoCopier::ReadHeaders(Picture& picture)
{
    const std::vector<uint8_t>& d = picture.data;
    for (size_t i = 0; i + 8 < d.size(); ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1) continue;
        const uint8_t kind = d[i + 3];
        const uint8_t* h = d.data() + i + 4;
        if (kind == kSequence) {
            if (const double ticks = FieldTicks(h[3] & 0x0F); ticks > 0) fieldTicks_ = ticks;
        } else if (kind == kGroup) {
            picture.groupStart = true;
            picture.closedGroup = (h[3] & 0x40) != 0;
        } else if (kind == kPicture) {
            picture.temporalReference = (h[0] << 2) | (h[1] >> 6);
            picture.type = (h[1] >> 3) & 0x07;
        } else if (kind == kExtension && (h[0] >> 4) == 8 && i + 9 < d.size()) {
            // The picture coding extension: its structure, and the repeated field.
            const int structure = h[2] & 0x03;
            const bool repeatFirstField = (h[3] & 0x02) != 0;
            picture.fields = structure != 3 ? 1 : repeatFirstField ? 3 : 2;
            break;  // the slices follow
        }
        i += 3;
    }
}

double VideoCopier::TimeGroup(std::vector<Picture>& group, double fieldTicks, double after)
{
    if (group.empty()) return after;
    // Display order: by temporal reference (the two fields of a field pair share one).
    std::vector<size_t> order(group.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return group[a].temporalReference < group[b].temporalReference; });
    std::vector<double> offset(group.size());  // from the group's first picture shown
    double at = 0;
    for (size_t k : order) {
        offset[k] = at;
        at += group[k].fields * fieldTicks;
    }
    double start = after;
    for (const Picture& p : group) {
        if (p.pts90k >= 0) {
            start = static_cast<double>(p.pts90k) - offset[static_cast<size_t>(&p - group.data())];
            break;
        }
    }
    if (start < 0) start = 0;
    std::vector<double> shows(group.size());
    for (size_t i = 0; i < group.size(); ++i) {
        shows[i] = start + offset[i];
        group[i].showAt90k = std::llround(shows[i]);
    }
    // Decode times: the shown times in order, one picture early (the reordering delay), so each
    // picture is decoded by the time it shows and in the order it comes.
    std::vector<double> sorted = shows;
    std::sort(sorted.begin(), sorted.end());
    const double delay = sorted.size() > 1 ? sorted[1] - sorted[0] : 2 * fieldTicks;
    for (size_t i = 0; i < group.size(); ++i) group[i].decodeAt90k = std::llround(sorted[i] - delay);
    return start + at;
}

bool VideoCopier::FlushGroup()
{
    if (group_.empty()) return true;
    groupEnd_ = TimeGroup(group_, fieldTicks_, groupEnd_);
    // A copy that starts in an open group: the pictures shown before its key frame need the
    // group before it.
    int64_t keyShows = INT64_MIN;
    if (firstGroup_ && !group_.front().closedGroup) {
        for (const Picture& p : group_) {
            if (p.type == 1) {
                keyShows = p.showAt90k;
                break;
            }
        }
    }
    firstGroup_ = false;
    bool ok = true;
    for (Picture& p : group_) {
        if (!ok) break;
        if (p.showAt90k < keyShows) continue;
        if (av_new_packet(packet_, static_cast<int>(p.data.size())) < 0) return Fail("out of memory");
        std::copy(p.data.begin(), p.data.end(), packet_->data);
        // Never back, never after its showing.
        int64_t decode = std::max(p.decodeAt90k, lastDecode_ == INT64_MIN ? p.decodeAt90k : lastDecode_ + 1);
        decode = std::min(decode, p.showAt90k);
        lastDecode_ = decode;
        packet_->pts = p.showAt90k * 1000 / 9;
        packet_->dts = decode * 1000 / 9;
        packet_->duration = std::llround(p.fields * fieldTicks_ * 1000 / 9);
        if (p.type == 1) packet_->flags |= AV_PKT_FLAG_KEY;
        ok = emit_(packet_);
        av_packet_unref(packet_);
    }
    group_.clear();
    return ok || Fail("the file could not take a picture");
}

bool VideoCopier::Finish()
{
    if (unitHasPicture_) EndUnit(buffer_.size());
    return FlushGroup();
}

}  // namespace quarn
