/*
 * Feeds disc sound packets through libavcodec's parser and emits the whole coded frames it finds,
 * without decoding them. The constructor sets up the parser or leaves it null, which Ready
 * reports; Add needs it. Add splits a packet where its timed frame starts, and Cut parses, stamps
 * and emits. The parser's partial frame and next100ns_ carry over between calls, so packets must
 * come in stream order.
 */
#include "media/encoder/SoundCopier.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace quarn {


SoundCopier::SoundCopier(const EncoderTrack& track, Emit emit) : TrackWriter(track, std::move(emit))
{
    const auto id = static_cast<AVCodecID>(DiscSoundCodec(track.codec));
    if (id == AV_CODEC_ID_PCM_DVD) return;  // no frames to copy
    codecId_ = id;
    if (id == AV_CODEC_ID_NONE) return;
    parser_ = av_parser_init(id);
    context_ = avcodec_alloc_context3(nullptr);
    packet_ = av_packet_alloc();
    if (!context_ || !packet_) {
        // Ready looks at parser_ alone, so it must be null after this failure; the destructor
        // frees the rest.
        av_parser_close(parser_);
        parser_ = nullptr;
        return;
    }
    context_->codec_type = AVMEDIA_TYPE_AUDIO;
    context_->codec_id = id;
}

SoundCopier::~SoundCopier()
{
    av_parser_close(parser_);
    avcodec_free_context(&context_);
    av_packet_free(&packet_);
}

bool SoundCopier::Describe(AVStream* stream)
{
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = static_cast<AVCodecID>(codecId_);
    p->sample_rate = track_.sampleRate > 0 ? track_.sampleRate : 48000;
    av_channel_layout_default(&p->ch_layout, track_.channels > 0 ? track_.channels : 2);
    // Samples per frame: at 48000 Hz, 1152 last 24 ms and 1536 last 32 ms.
    if (codecId_ == AV_CODEC_ID_MP2) p->frame_size = 1152;
    if (codecId_ == AV_CODEC_ID_AC3) p->frame_size = 1536;
    stream->time_base = {1, p->sample_rate};
    DescribeCommon(stream);
    return true;
}

bool SoundCopier::Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size)
{
    if (size <= 0) return true;
    // The bytes before the first frame that starts here end a frame begun earlier: they go in
    // untimed, so the packet's time falls on the frame it belongs to.
    if (time100ns >= 0 && unitOffset > 0 && unitOffset < size) {
        // With size 2000 and unitOffset 500, bytes 0-499 go in untimed and 500-1999 carry the
        // time.
        if (!Cut(data, unitOffset, -1)) return false;
        data += unitOffset;
        size -= unitOffset;
    }
    return Cut(data, size, time100ns);
}

bool SoundCopier::Cut(const uint8_t* input, int32_t size, int64_t time)
{
    const uint8_t* data = Padded(input, size);
    while (size > 0) {
        uint8_t* frame = nullptr;
        int frameSize = 0;
        const int used = av_parser_parse2(parser_, context_, &frame, &frameSize, data, size,
                                          time < 0 ? AV_NOPTS_VALUE : time, AV_NOPTS_VALUE, 0);
        if (used < 0) return Fail("the " + track_.codec + " sound could not be read");
        data += used;
        size -= used;
        time = -1;  // the rest of the bytes follow the time given
        // No whole frame yet: the parser keeps these bytes and joins them to the next input.
        if (frameSize <= 0) continue;
        int64_t at = parser_->pts != AV_NOPTS_VALUE ? parser_->pts : next100ns_;
        const int rate = context_->sample_rate > 0 ? context_->sample_rate : (track_.sampleRate > 0 ? track_.sampleRate : 48000);
        // 1536 samples at 48000 Hz give 320000, so a frame at 1000000 puts next100ns_ at 1320000;
        // an unknown duration counts as 0.
        const int64_t length = parser_->duration > 0 ? av_rescale(parser_->duration, 10000000, rate) : 0;
        if (at < 0) continue;  // no time yet: the stream is joined in its middle
        next100ns_ = at + length;
        if (av_new_packet(packet_, frameSize) < 0) return Fail("out of memory");
        // frame points into the parser's buffer or the input, so the packet needs its own copy.
        std::copy(frame, frame + frameSize, packet_->data);
        packet_->pts = packet_->dts = at;
        packet_->duration = length;
        const bool ok = emit_(packet_);
        av_packet_unref(packet_);
        if (!ok) return false;
    }
    return true;
}

}  // namespace quarn
