#include "media/encoder/LpcmToFlac.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include "media/encoder/AvError.h"

namespace quarn {

namespace {

constexpr int kLpcmHeader = 3;                  // the stream's own bytes before its samples
constexpr int64_t kGap100ns = 400000;           // a packet this far from the count starts it again

}  // namespace

LpcmToFlac::LpcmToFlac(const EncoderTrack& track, Emit emit) : TrackWriter(track, std::move(emit))
{
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PCM_DVD);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FLAC);
    if (!decoder || !encoder) {
        Fail("no FLAC encoder or DVD LPCM decoder");
        return;
    }
    decoder_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    block_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    encoded_ = av_packet_alloc();
    if (!decoder_ || !frame_ || !block_ || !packet_ || !encoded_ || avcodec_open2(decoder_, decoder, nullptr) < 0) {
        Fail("cannot open the DVD LPCM decoder");
    }
}

LpcmToFlac::~LpcmToFlac()
{
    avcodec_free_context(&decoder_);
    avcodec_free_context(&encoder_);
    if (fifo_) av_audio_fifo_free(fifo_);
    av_frame_free(&frame_);
    av_frame_free(&block_);
    av_packet_free(&packet_);
    av_packet_free(&encoded_);
}

bool LpcmToFlac::Describe(AVStream* stream)
{
    // The encoder opens with the first samples; the stream is declared as the disc declares it
    // (the encoder's own parameters replace these before the first packet).
    stream_ = stream;
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_FLAC;
    p->sample_rate = track_.sampleRate > 0 ? track_.sampleRate : 48000;
    av_channel_layout_default(&p->ch_layout, track_.channels > 0 ? track_.channels : 2);
    p->bits_per_raw_sample = track_.bits > 16 ? 24 : 16;
    p->format = track_.bits > 16 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
    stream->time_base = {1, p->sample_rate};
    DescribeCommon(stream);
    // The header needs FLAC's stream info; an encoder opened on the declared format gives it.
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FLAC);
    encoder_ = avcodec_alloc_context3(encoder);
    if (!encoder_) return Fail("out of memory");
    encoder_->sample_rate = p->sample_rate;
    av_channel_layout_copy(&encoder_->ch_layout, &p->ch_layout);
    encoder_->sample_fmt = static_cast<AVSampleFormat>(p->format);
    encoder_->bits_per_raw_sample = p->bits_per_raw_sample;
    encoder_->time_base = {1, p->sample_rate};
    if (const int result = avcodec_open2(encoder_, encoder, nullptr); result < 0) {
        return Fail("cannot open the FLAC encoder: " + AvError(result));
    }
    avcodec_parameters_from_context(p, encoder_);
    fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, encoder_->frame_size * 2);
    return fifo_ ? true : Fail("out of memory");
}

bool LpcmToFlac::Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size)
{
    if (!error_.empty()) return false;
    if (size <= kLpcmHeader) return true;
    int cut = 0;
    if (!started_) {
        // Joined in the middle: the first whole frame of samples starts where the packet says.
        if (time100ns < 0) return true;
        if (unitOffset > 0 && unitOffset < size - kLpcmHeader) cut = unitOffset;
        started_ = true;
    }
    if (av_new_packet(packet_, size - cut) < 0) return Fail("out of memory");
    std::memcpy(packet_->data, data, kLpcmHeader);
    std::memcpy(packet_->data + kLpcmHeader, data + kLpcmHeader + cut, static_cast<size_t>(size - kLpcmHeader - cut));
    int result = avcodec_send_packet(decoder_, packet_);
    av_packet_unref(packet_);
    if (result < 0 && result != AVERROR_INVALIDDATA) return Fail("the LPCM sound could not be read: " + AvError(result));
    // The packet's samples start this long before its time (the frame it times starts later).
    bool timed = time100ns >= 0;
    for (;;) {
        result = avcodec_receive_frame(decoder_, frame_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0) return Fail("the LPCM sound could not be read: " + AvError(result));
        if (frame_->format != encoder_->sample_fmt || frame_->ch_layout.nb_channels != encoder_->ch_layout.nb_channels ||
            frame_->sample_rate != encoder_->sample_rate) {
            av_frame_unref(frame_);
            return Fail("the LPCM sound changed its format");
        }
        if (timed) {
            int64_t at = time100ns;
            if (cut == 0 && unitOffset > 0) {
                const int bytesPerSecond = frame_->sample_rate * frame_->ch_layout.nb_channels * (track_.bits > 16 ? 3 : 2);
                at -= static_cast<int64_t>(unitOffset) * 10000000 / bytesPerSecond;
            }
            // Where the samples counted so far end: those encoded and those waiting for a whole frame.
            const int64_t counted = firstSample100ns_ < 0 ? -1
                                                          : firstSample100ns_ + av_rescale(queued_ + av_audio_fifo_size(fifo_),
                                                                                           10000000, encoder_->sample_rate);
            if (counted < 0 || std::llabs(at - counted) > kGap100ns) {
                if (!EncodeFrom(true)) return false;  // what was counted goes out first
                firstSample100ns_ = at;
                queued_ = 0;
            }
            timed = false;
        }
        if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(frame_->extended_data), frame_->nb_samples) < 0) {
            av_frame_unref(frame_);
            return Fail("out of memory");
        }
        av_frame_unref(frame_);
        if (!EncodeFrom(false)) return false;
    }
    return true;
}

// Encodes whole frames from the fifo (and the rest, when final).
bool LpcmToFlac::EncodeFrom(bool final)
{
    const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 4608;
    while (av_audio_fifo_size(fifo_) >= frameSize || (final && av_audio_fifo_size(fifo_) > 0)) {
        const int samples = std::min(frameSize, av_audio_fifo_size(fifo_));
        av_frame_unref(block_);
        block_->nb_samples = samples;
        block_->format = encoder_->sample_fmt;
        block_->sample_rate = encoder_->sample_rate;
        av_channel_layout_copy(&block_->ch_layout, &encoder_->ch_layout);
        if (av_frame_get_buffer(block_, 0) < 0) return Fail("out of memory");
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(block_->data), samples);
        // pts in samples from the first, in the encoder's time base, so its packets' times stay exact.
        block_->pts = queued_;
        queued_ += samples;
        if (!Drain(block_)) return false;
    }
    return true;
}

bool LpcmToFlac::Drain(const AVFrame* frame)
{
    int result = avcodec_send_frame(encoder_, frame);
    if (result < 0 && result != AVERROR_EOF) return Fail("FLAC encoding failed: " + AvError(result));
    for (;;) {
        result = avcodec_receive_packet(encoder_, encoded_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return Fail("FLAC encoding failed: " + AvError(result));
        // From samples since the count began to 100 ns on the source's timeline.
        encoded_->pts = encoded_->dts = firstSample100ns_ + av_rescale(encoded_->pts, 10000000, encoder_->sample_rate);
        encoded_->duration = av_rescale(encoded_->duration, 10000000, encoder_->sample_rate);
        const bool ok = emit_(encoded_);
        av_packet_unref(encoded_);
        if (!ok) return false;
    }
}

bool LpcmToFlac::Finish()
{
    if (!error_.empty() || !encoder_) return error_.empty();
    if (firstSample100ns_ >= 0 && !EncodeFrom(true)) return false;
    return Drain(nullptr);
}

}  // namespace quarn
