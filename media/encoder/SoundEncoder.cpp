#include "media/encoder/SoundEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "media/encoder/AvError.h"

namespace quarn {

namespace {

constexpr int kLpcmHeader = 3;         // the stream's own bytes before its samples
constexpr int64_t kGap100ns = 400000;  // a frame this far from the count starts it again
constexpr int kHighestDeviceRate = 48000;

}  // namespace

SoundEncoder::SoundEncoder(const EncoderTrack& track, Emit emit) : TrackWriter(track, std::move(emit))
{
    const auto id = static_cast<AVCodecID>(DiscSoundCodec(track.codec));
    const AVCodec* decoder = avcodec_find_decoder(id);
    const AVCodec* encoder = track.writtenAs == "flac" ? avcodec_find_encoder(AV_CODEC_ID_FLAC)
                                                       : avcodec_find_encoder_by_name(track.writtenAs.c_str());
    const bool lossless = track.writtenAs == "flac" || track.writtenAs.starts_with("pcm_");
    if (!decoder || !encoder || (lossless && id != AV_CODEC_ID_PCM_DVD)) {
        Fail("a sound track of " + track.codec + " cannot be written as " + track.writtenAs);
        return;
    }
    lpcm_ = id == AV_CODEC_ID_PCM_DVD;
    if (!lpcm_) parser_ = av_parser_init(id);
    decoder_ = avcodec_alloc_context3(decoder);
    encoder_ = avcodec_alloc_context3(encoder);
    frame_ = av_frame_alloc();
    converted_ = av_frame_alloc();
    block_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    encoded_ = av_packet_alloc();
    if ((!lpcm_ && !parser_) || !decoder_ || !encoder_ || !frame_ || !converted_ || !block_ || !packet_ || !encoded_ ||
        avcodec_open2(decoder_, decoder, nullptr) < 0) {
        Fail("cannot open the " + track.codec + " decoder");
    }
}

SoundEncoder::~SoundEncoder()
{
    av_parser_close(parser_);
    avcodec_free_context(&decoder_);
    avcodec_free_context(&encoder_);
    swr_free(&converter_);
    if (fifo_) av_audio_fifo_free(fifo_);
    av_frame_free(&frame_);
    av_frame_free(&converted_);
    av_frame_free(&block_);
    av_packet_free(&packet_);
    av_packet_free(&encoded_);
}

bool SoundEncoder::Describe(AVStream* stream)
{
    if (!error_.empty()) return false;
    // The encoder is opened on the stream as the disc declares it (the header needs its
    // parameters before the first sample); decoded sound is converted to it.
    // FLAC and PCM keep the disc's LPCM as it is: its rate, channels and sample size.
    const bool flac = track_.writtenAs == "flac";
    const bool lossless = flac || track_.writtenAs.starts_with("pcm_");
    const int sourceRate = track_.sampleRate > 0 ? track_.sampleRate : 48000;
    const int sourceChannels = track_.channels > 0 ? track_.channels : 2;
    encoder_->sample_rate = lossless ? sourceRate : std::min(sourceRate, kHighestDeviceRate);
    av_channel_layout_default(&encoder_->ch_layout, lossless ? sourceChannels : std::min(sourceChannels, 2));
    const AVCodec* codec = encoder_->codec;
    encoder_->sample_fmt = flac ? (track_.bits > 16 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16)
                                : (codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP);
    if (flac) encoder_->bits_per_raw_sample = track_.bits > 16 ? 24 : 16;
    if (!lossless && track_.bitRate > 0) encoder_->bit_rate = track_.bitRate;
    encoder_->time_base = {1, encoder_->sample_rate};
    const int result = avcodec_open2(encoder_, codec, nullptr);
    if (result < 0) return Fail(std::string("cannot open the ") + codec->name + " encoder: " + AvError(result));
    avcodec_parameters_from_context(stream->codecpar, encoder_);
    stream->time_base = {1, encoder_->sample_rate};
    DescribeCommon(stream);
    const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 4608;
    fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, frameSize * 2);
    return fifo_ ? true : Fail("out of memory");
}

bool SoundEncoder::Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size)
{
    if (!error_.empty()) return false;
    if (lpcm_) return AddLpcm(time100ns, unitOffset, data, size);
    // The bytes before the frame a packet times end one begun earlier: they go in untimed.
    int64_t time = time100ns;
    if (time >= 0 && unitOffset > 0 && unitOffset < size) {
        if (!Add(-1, -1, data, unitOffset)) return false;
        data += unitOffset;
        size -= unitOffset;
    }
    data = Padded(data, size);
    while (size > 0) {
        uint8_t* frame = nullptr;
        int frameSize = 0;
        const int used = av_parser_parse2(parser_, decoder_, &frame, &frameSize, data, size,
                                          time < 0 ? AV_NOPTS_VALUE : time, AV_NOPTS_VALUE, 0);
        if (used < 0) return true;
        data += used;
        size -= used;
        time = -1;
        if (frameSize <= 0) continue;
        if (av_new_packet(packet_, frameSize) < 0) return Fail("out of memory");
        std::memcpy(packet_->data, frame, static_cast<size_t>(frameSize));
        packet_->pts = parser_->pts;
        if (!Decode(packet_)) return false;
    }
    return true;
}

bool SoundEncoder::AddLpcm(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size)
{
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
    packet_->pts = AV_NOPTS_VALUE;
    if (time100ns >= 0) {
        // The packet's samples start this long before the frame it times.
        const int skipped = cut == 0 && unitOffset > 0 ? unitOffset : 0;
        const int channels = track_.channels > 0 ? track_.channels : 2;
        const int bytesPerSecond = (track_.sampleRate > 0 ? track_.sampleRate : 48000) * channels * (track_.bits > 16 ? 3 : 2);
        packet_->pts = time100ns - static_cast<int64_t>(skipped) * 10000000 / bytesPerSecond;
    }
    return Decode(packet_);
}

bool SoundEncoder::Decode(AVPacket* packet)
{
    int result = avcodec_send_packet(decoder_, packet);
    av_packet_unref(packet);
    // A damaged frame is left out, as the damage around it is.
    if (result < 0) return true;
    for (;;) {
        result = avcodec_receive_frame(decoder_, frame_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF || result < 0) return true;
        const bool ok = Take(frame_);
        av_frame_unref(frame_);
        if (!ok) return false;
    }
}

// One decoded frame: timed, converted to the encoder's format, queued for whole frames.
bool SoundEncoder::Take(const AVFrame* decoded)
{
    if (decoded->nb_samples <= 0 || decoded->sample_rate <= 0) return true;
    // The count so far: the samples encoded and those waiting for a whole frame.
    const int64_t counted = firstSample100ns_ < 0 ? -1
                                                  : firstSample100ns_ + av_rescale(queued_ + av_audio_fifo_size(fifo_),
                                                                                   10000000, encoder_->sample_rate);
    if (decoded->pts != AV_NOPTS_VALUE && (counted < 0 || std::llabs(decoded->pts - counted) > kGap100ns)) {
        if (!EncodeFrom(true)) return false;  // what was counted goes out first
        firstSample100ns_ = decoded->pts;
        queued_ = 0;
        swr_free(&converter_);  // its delay belongs to the sound before
    }
    if (firstSample100ns_ < 0) return true;  // nothing timed yet
    if (!converter_) {
        if (swr_alloc_set_opts2(&converter_, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate,
                                const_cast<AVChannelLayout*>(&decoded->ch_layout), static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(converter_) < 0) {
            swr_free(&converter_);
            return true;  // a format the encoder cannot take from: left out
        }
    }
    av_frame_unref(converted_);
    converted_->format = encoder_->sample_fmt;
    converted_->sample_rate = encoder_->sample_rate;
    av_channel_layout_copy(&converted_->ch_layout, &encoder_->ch_layout);
    converted_->nb_samples = static_cast<int>(swr_get_out_samples(converter_, decoded->nb_samples));
    if (converted_->nb_samples <= 0) return true;
    if (av_frame_get_buffer(converted_, 0) < 0) return Fail("out of memory");
    const int count = swr_convert(converter_, converted_->extended_data, converted_->nb_samples,
                                  const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
    if (count < 0) return true;  // a frame whose format changed (damage): left out
    if (count > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_->extended_data), count) < count) {
        return Fail("out of memory");
    }
    return EncodeFrom(false);
}

// Encodes whole frames from the fifo (and the rest, when final).
bool SoundEncoder::EncodeFrom(bool final)
{
    const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : 4608;
    const bool shortLast = encoder_->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    while (av_audio_fifo_size(fifo_) >= frameSize || (final && av_audio_fifo_size(fifo_) > 0)) {
        const int samples = std::min(frameSize, av_audio_fifo_size(fifo_));
        av_frame_unref(block_);
        block_->nb_samples = samples < frameSize && !shortLast ? frameSize : samples;
        block_->format = encoder_->sample_fmt;
        block_->sample_rate = encoder_->sample_rate;
        av_channel_layout_copy(&block_->ch_layout, &encoder_->ch_layout);
        if (av_frame_get_buffer(block_, 0) < 0) return Fail("out of memory");
        av_samples_set_silence(block_->extended_data, 0, block_->nb_samples, block_->ch_layout.nb_channels,
                               static_cast<AVSampleFormat>(block_->format));
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(block_->data), samples);
        // pts in samples from the count's first, in the encoder's time base, so its packets'
        // times stay exact.
        block_->pts = queued_;
        queued_ += block_->nb_samples;
        if (!Drain(block_)) return false;
    }
    return true;
}

bool SoundEncoder::Drain(const AVFrame* frame)
{
    int result = avcodec_send_frame(encoder_, frame);
    if (result < 0 && result != AVERROR_EOF) return Fail(std::string(encoder_->codec->name) + " encoding failed: " + AvError(result));
    for (;;) {
        result = avcodec_receive_packet(encoder_, encoded_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return Fail(std::string(encoder_->codec->name) + " encoding failed: " + AvError(result));
        // From samples since the count began to 100 ns on the source's timeline.
        encoded_->pts = encoded_->dts = firstSample100ns_ + av_rescale(encoded_->pts, 10000000, encoder_->sample_rate);
        encoded_->duration = av_rescale(encoded_->duration, 10000000, encoder_->sample_rate);
        const bool ok = emit_(encoded_);
        av_packet_unref(encoded_);
        if (!ok) return false;
    }
}

bool SoundEncoder::Finish()
{
    if (!error_.empty() || !encoder_ || !fifo_) return error_.empty();
    if (firstSample100ns_ >= 0 && !EncodeFrom(true)) return false;
    return Drain(nullptr);
}

}  // namespace quarn
