/*
 * Joins a DVD subpicture stream's packets into whole units, reads from each unit's commands when
 * it shows and hides, and emits one packet a cue. Add collects bytes until the declared size is
 * reached and passes the unit to Complete, which first sends the cue still held and then may hold
 * the new one. A cue without its own end stays in held_ until a later unit or Finish gives it one,
 * so Finish must come after the last Add.
 */
#include "media/encoder/SubtitleCopier.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace quarn {

namespace {

// The commands' delays count 1024 ticks of the 90 kHz clock.
int64_t Delay100ns(int delay)
{
    // Multiplied before the division so that only the last fraction is lost: a delay of 88 is
    // 90112 ticks, which gives 10012444, just over a second.
    return static_cast<int64_t>(delay) * 1024 * 1000 / 9;
}

}  // namespace

// Walks the chained command sequences, each headed by a delay and the offset of the next. The
// first show and the first hide found win. An unknown command returns early, perhaps with times
// already filled in, so callers must check valid before using them.
SubpictureTiming ReadSubpictureTiming(const uint8_t* unit, int32_t size)
{
    SubpictureTiming timing;
    if (size < 4) return timing;
    int position = (unit[2] << 8) | unit[3];
    for (int sequences = 0; sequences < 32 && position + 4 <= size; ++sequences) {
        const int delay = (unit[position] << 8) | unit[position + 1];
        const int next = (unit[position + 2] << 8) | unit[position + 3];
        for (int i = position + 4; i < size;) {
            const int command = unit[i++];
            if (command == 0xFF) break;
            if (command == 0x00) {
                timing.forced = true;
                if (timing.show100ns < 0) timing.show100ns = Delay100ns(delay);
            } else if (command == 0x01) {
                if (timing.show100ns < 0) timing.show100ns = Delay100ns(delay);
            } else if (command == 0x02) {
                if (timing.hide100ns < 0) timing.hide100ns = Delay100ns(delay);
            } else if (command == 0x03 || command == 0x04) {
                i += 2;
            } else if (command == 0x05) {
                i += 6;
            } else if (command == 0x06) {
                i += 4;
            } else if (command == 0x07 && i + 2 <= size) {
                // The length counts its own two bytes, where i stands now, so adding it lands on
                // the next command.
                i += (unit[i] << 8) | unit[i + 1];
            } else {
                return timing;  // garbage: no timing to trust
            }
        }
        // A sequence that points to itself is the last; an offset going back ends the walk too.
        if (next == position || next < position) break;
        position = next;
    }
    timing.valid = true;
    return timing;
}

std::string VobSubHeader(int width, int height, const std::vector<uint32_t>& palette)
{
    std::string header = "size: " + std::to_string(width) + "x" + std::to_string(height) + "\n";
    if (palette.size() == 16) {
        header += "palette:";
        for (size_t c = 0; c < palette.size(); ++c) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "%s %06x", c ? "," : "", static_cast<unsigned>(palette[c] & 0xFFFFFF));
            header += colour;
        }
        header += "\n";
    }
    return header;
}

bool SubtitleCopier::Describe(AVStream* stream)
{
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_SUBTITLE;
    p->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
    p->width = track_.width > 0 ? track_.width : 720;
    p->height = track_.height > 0 ? track_.height : 480;
    const std::string header = VobSubHeader(p->width, p->height, track_.palette);
    // The stream's parameters own this block and free it with FFmpeg's allocator, so it must come
    // from one of FFmpeg's functions. The zeroed padding is left out of extradata_size.
    p->extradata = static_cast<uint8_t*>(av_mallocz(header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!p->extradata) return Fail("out of memory");
    std::memcpy(p->extradata, header.data(), header.size());
    p->extradata_size = static_cast<int>(header.size());
    stream->time_base = {1, 90000};
    DescribeCommon(stream);
    return true;
}

bool SubtitleCopier::Add(int64_t time100ns, int32_t, const uint8_t* data, int32_t size)
{
    if (size <= 0) return true;
    if (time100ns >= 0) {
        // A timed packet starts a unit; one left unfinished before it was damaged.
        unit_.clear();
        unitTime_ = time100ns;
        // High byte first: 0x0A 0x00 means 2560, so a first packet of 2000 bytes waits for 560
        // more.
        unitSize_ = size >= 2 ? static_cast<size_t>((data[0] << 8) | data[1]) : 0;
    }
    if (unitTime_ < 0) return true;  // joined in a unit's middle
    unit_.insert(unit_.end(), data, data + size);
    if (unitSize_ < 4 || unit_.size() < unitSize_) return true;
    unit_.resize(unitSize_);
    return Complete();
}

bool SubtitleCopier::Complete()
{
    const SubpictureTiming timing = ReadSubpictureTiming(unit_.data(), static_cast<int32_t>(unit_.size()));
    const int64_t time = unitTime_;
    // Untimed packets are now ignored until a timed one starts the next unit.
    unitTime_ = -1;
    if (!timing.valid) return true;
    // A unit that shows nothing ends what shows.
    const int64_t startsAt = time + std::max<int64_t>(0, timing.show100ns);
    // Comes before the forced-only test, so a cue that is left out still ends the one on show.
    if (!held_.empty() && !Send(timing.show100ns >= 0 ? startsAt : time + std::max<int64_t>(0, timing.hide100ns))) return false;
    if (timing.show100ns < 0) return true;
    if (track_.forcedOnly && !timing.forced) return true;
    held_ = std::move(unit_);
    unit_.clear();
    heldTime_ = time;
    heldTiming_ = timing;
    // A cue that ends itself goes at once.
    if (timing.hide100ns > timing.show100ns) return Send(time + timing.hide100ns);
    return true;
}

// The held cue, shown until end100ns at the latest.
bool SubtitleCopier::Send(int64_t end100ns)
{
    std::vector<uint8_t> cue = std::move(held_);
    held_.clear();
    int64_t end = end100ns;
    if (heldTiming_.hide100ns > heldTiming_.show100ns) end = std::min(end, heldTime_ + heldTiming_.hide100ns);
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, static_cast<int>(cue.size())) < 0) {
        av_packet_free(&packet);
        return Fail("out of memory");
    }
    std::memcpy(packet->data, cue.data(), cue.size());
    // The unit's own time, without the show delay; the duration counts from it too. Held at 10 s
    // and ended at 14 s, a cue lasts 40000000.
    packet->pts = packet->dts = heldTime_;
    packet->duration = std::max<int64_t>(1, end - heldTime_);
    const bool ok = emit_(packet);
    // Freed whatever emit_ returned, so emit_ must keep its own reference if it needs the data
    // later.
    av_packet_free(&packet);
    return ok;
}

bool SubtitleCopier::Finish()
{
    // A cue the disc never ended shows for as long as cues usually do at the file's end.
    constexpr int64_t kLastCue100ns = 5 * 10000000LL;
    if (!held_.empty()) return Send(heldTime_ + std::max<int64_t>(0, heldTiming_.show100ns) + kLastCue100ns);
    return true;
}

}  // namespace quarn
