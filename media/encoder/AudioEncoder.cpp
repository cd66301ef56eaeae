/*
 * Turns blocks of interleaved 16-bit sound into encoded packets for one output stream. Each block
 * goes through a filter graph that adjusts volume, rate, layout and sample format, then into a
 * FIFO that is cut into frames of the encoder's size. Frames go to a libavcodec encoder, or to
 * opencore-amrnb when no codec was given, and the packets leave through emit_. Open comes first,
 * Feed repeats, and Finish empties graph, FIFO and codec in that order. The FIFO and the two
 * sample counters outlive a graph rebuild, so the output timeline runs on when the input format
 * changes.
 */
#include "media/encoder/AudioEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "media/encoder/AvError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <opencore-amrnb/interf_enc.h>
}

namespace quarn {

namespace {

constexpr AVRational kTime100ns = {1, 10000000};
constexpr int kAmrRate = 8000;
constexpr int kAmrFrameSamples = 160;
constexpr int kHighestDeviceRate = 48000;  // the highest sample rate the devices take

// AMR-NB mode for a bit rate: the highest mode not above it.
Mode AmrModeFor(int64_t bitsPerSecond)
{
    // Must stay sorted from high to low, because the first rate that fits wins: 8000 passes over
    // 12200 and 10200 and gives MR795. A rate below 4750 falls through to MR475.
    static const std::pair<int, Mode> modes[] = {
        {12200, MR122}, {10200, MR102}, {7950, MR795}, {7400, MR74},
        {6700, MR67},   {5900, MR59},   {5150, MR515}, {4750, MR475},
    };
    if (bitsPerSecond <= 0) return MR122;
    for (const auto& [rate, mode] : modes) {
        if (bitsPerSecond >= rate) return mode;
    }
    return MR475;
}

}  // namespace

AudioEncoder::AudioEncoder(const EncoderOptions& options, const AVCodec* codec, EmitPacket emit)
    : options_(options), codec_(codec), emit_(std::move(emit))
{
}

// Open may have stopped at any step, so each of these may still be null. The stream is not freed
// here, since it belongs to the output context.
AudioEncoder::~AudioEncoder()
{
    avcodec_free_context(&context_);
    graph_.Free();
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    if (fifo_) av_audio_fifo_free(fifo_);
    if (amr_) Encoder_Interface_exit(amr_);
}

// Keeps the first reason, so a later and more general failure cannot hide the cause.
bool AudioEncoder::Fail(std::string reason)
{
    if (error_.empty()) error_ = std::move(reason);
    return false;
}

// The silence the codec puts before the first real sample, as a time: 1024 samples at 48000 Hz
// give 213333 units. AMR-NB has no codec context and so reports 0.
int64_t AudioEncoder::Priming100ns() const
{
    if (!context_ || context_->initial_padding <= 0) return 0;
    return av_rescale(context_->initial_padding, 10000000, context_->sample_rate);
}

bool AudioEncoder::Open(AVFormatContext* output, int inputChannels, int inputRate)
{
    const EncoderOptions& o = options_;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return Fail("out of memory");
    stream_ = avformat_new_stream(output, nullptr);
    if (!stream_) return Fail("out of memory");
    // No codec means AMR-NB, which is fixed at 8000 Hz mono. The stream's parameters are filled in
    // by hand, because there is no codec context to copy them from.
    if (!codec_) {
        if (o.sampleRate > 0 && o.sampleRate != kAmrRate) {
            return Fail("AMR-NB audio is 8000 Hz, not " + std::to_string(o.sampleRate));
        }
        amr_ = Encoder_Interface_init(0);
        if (!amr_) return Fail("cannot open the AMR-NB encoder");
        AVCodecParameters* p = stream_->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_AMR_NB;
        p->sample_rate = kAmrRate;
        av_channel_layout_default(&p->ch_layout, 1);
        p->frame_size = kAmrFrameSamples;
        p->bit_rate = o.audioBitrate > 0 ? o.audioBitrate : 12200;
        stream_->time_base = {1, kAmrRate};
        return BuildGraph(inputChannels, inputRate);
    }
    context_ = avcodec_alloc_context3(codec_);
    if (!context_) return Fail("out of memory");
    AVCodecContext* c = context_;
    // The source's rate, up to the 48 kHz every device of these families plays (a DVD's LPCM
    // may be 96 kHz).
    const int sourceRate = std::min(inputRate, kHighestDeviceRate);
    c->sample_rate = o.sampleRate > 0 ? o.sampleRate : sourceRate;
    if (codec_->supported_samplerates && o.sampleRate <= 0) {
        // Follow the source where the codec allows it, else take its nearest rate.
        int best = codec_->supported_samplerates[0];
        // The list ends with a 0. With 48000, 44100 and 32000 on offer, a 22050 Hz source gets
        // 32000; on a tie the earlier entry stays.
        for (const int* r = codec_->supported_samplerates; *r; ++r) {
            if (std::abs(*r - sourceRate) < std::abs(best - sourceRate)) best = *r;
        }
        c->sample_rate = best;
    }
    // Unless a count is asked for, mono stays mono and anything above two channels is mixed down
    // to stereo.
    av_channel_layout_default(&c->ch_layout, o.channels > 0 ? o.channels : std::min(inputChannels, 2));
    c->sample_fmt = codec_->sample_fmts ? codec_->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (o.audioBitrate > 0) c->bit_rate = o.audioBitrate;
    // One tick per sample, so the running sample count can serve directly as a timestamp.
    c->time_base = {1, c->sample_rate};
    // Has to be set before the codec is opened, as that is when it decides where its headers go.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(c, codec_, nullptr);
    if (result < 0) {
        return Fail(std::string("cannot open the audio encoder ") + codec_->name + " for " +
                    std::to_string(c->ch_layout.nb_channels) + " channels at " + std::to_string(c->sample_rate) +
                    " Hz: " + AvError(result));
    }
    // Copied only after opening, when the codec has filled in its extra data and frame size.
    avcodec_parameters_from_context(stream_->codecpar, c);
    stream_->time_base = c->time_base;
    return BuildGraph(inputChannels, inputRate);
}

// Builds the chain from the given input format to the encoder's fixed one. Open calls it once and
// Feed again whenever the input format changes; the caller drains the old graph first, since it is
// freed here with whatever it still holds.
bool AudioEncoder::BuildGraph(int channels, int rate)
{
    graph_.Free();
    graph_.graph = avfilter_graph_alloc();
    if (!graph_.graph) return Fail("out of memory");
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    char args[256];
    std::snprintf(args, sizeof args, "sample_rate=%d:sample_fmt=s16:channel_layout=%s:time_base=1/%d", rate,
                  layoutName, rate);
    if (avfilter_graph_create_filter(&graph_.source, avfilter_get_by_name("abuffer"), "in", args, nullptr,
                                     graph_.graph) < 0 ||
        avfilter_graph_create_filter(&graph_.sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                     graph_.graph) < 0) {
        return Fail("cannot set up the audio filters");
    }

    int outRate = kAmrRate;
    int outChannels = 1;
    AVSampleFormat outSampleFormat = AV_SAMPLE_FMT_S16;
    // These are the AMR-NB values; an open codec context replaces them all below. A codec without
    // a fixed frame size gets chunks of 1024 samples.
    frameSamples_ = kAmrFrameSamples;
    if (context_) {
        outRate = context_->sample_rate;
        outChannels = context_->ch_layout.nb_channels;
        outSampleFormat = context_->sample_fmt;
        frameSamples_ = (context_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || context_->frame_size <= 0
                            ? 1024
                            : context_->frame_size;
    }
    const char* outFormat = av_get_sample_fmt_name(outSampleFormat);
    // Kept across rebuilds: the output format does not change, and the FIFO may still hold samples
    // short of a full frame.
    if (!fifo_) {
        fifo_ = av_audio_fifo_alloc(outSampleFormat, outChannels, frameSamples_ * 4);
        if (!fifo_) return Fail("out of memory");
    }
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels);
    char outLayoutName[64] = {};
    av_channel_layout_describe(&outLayout, outLayoutName, sizeof outLayoutName);
    std::string chain;
    char step[256];
    // 256 is unchanged volume, so the filter is left out; 128 would halve the samples.
    if (options_.volume != 256) {
        std::snprintf(step, sizeof step, "volume=volume=%d/256:precision=fixed,", options_.volume);
        chain += step;
    }
    // async fills gaps in the source's timeline with silence and trims overlaps, so audio
    // stays on the pictures' clock; from 10 ms on at once (its default waits for 100 ms, and
    // the gaps of a few frames at cell joins would add up to that before it acts). A down-mix
    // (5.1 to stereo: centre and surrounds at -3 dB into each side) is scaled so no sum of
    // channels passes full scale, whatever sample format the encoder takes.
    std::snprintf(step, sizeof step,
                  "aresample=out_sample_rate=%d:async=1:min_hard_comp=0.010:first_pts=%lld:rematrix_maxval=1.0,"
                  "aformat=sample_fmts=%s:channel_layouts=%s:sample_rates=%d",
                  outRate, static_cast<long long>(filteredSamples_), outFormat, outLayoutName, outRate);
    chain += step;

    if (const int result = graph_.Link(chain); result < 0) {
        return Fail("cannot set up the audio filters \"" + chain + "\": " + AvError(result));
    }
    graphChannels_ = channels;
    graphRate_ = rate;
    return true;
}

bool AudioEncoder::Feed(int channels, int sampleRate, int64_t time, const uint8_t* samples, int size)
{
    // Without an open encoder the sound is dropped and counts as success.
    if (!context_ && !amr_) return true;
    if (channels != graphChannels_ || sampleRate != graphRate_) {
        // Draining first moves the samples held back in the old resampler to the FIFO, ahead of
        // those in the new format.
        if (!Drain() || !BuildGraph(channels, sampleRate)) return false;
    }
    // Samples per channel at two bytes each: 7680 bytes of stereo are 1920. The division needs
    // channels above 0.
    const int count = size / (2 * channels);
    av_frame_unref(frame_);
    frame_->format = AV_SAMPLE_FMT_S16;
    frame_->sample_rate = sampleRate;
    av_channel_layout_default(&frame_->ch_layout, channels);
    frame_->nb_samples = count;
    if (av_frame_get_buffer(frame_, 0) < 0) return Fail("out of memory");
    std::memcpy(frame_->data[0], samples, static_cast<size_t>(count) * 2 * channels);
    // Counted in input samples from origin_, matching the time base the graph's source was given:
    // one second past it at 48000 Hz is 48000.
    frame_->pts = av_rescale_q(time - origin_, kTime100ns, {1, sampleRate});
    // With no flags set the graph takes over the frame's buffer and leaves frame_ blank for the
    // next block.
    const int result = av_buffersrc_add_frame_flags(graph_.source, frame_, 0);
    if (result < 0) return Fail("audio filter failed: " + AvError(result));
    return Pull();
}

bool AudioEncoder::Pull()
{
    AVFrame* filtered = av_frame_alloc();
    if (!filtered) return Fail("out of memory");
    bool ok = true;
    // The sink running out of frames just ends the loop; only a failed Queue makes the result
    // false.
    while (ok && av_buffersink_get_frame(graph_.sink, filtered) >= 0) {
        ok = Queue(filtered);
        av_frame_unref(filtered);
    }
    av_frame_free(&filtered);
    return ok;
}

bool AudioEncoder::Drain()
{
    if (!graph_.graph) return true;
    // A null frame marks the end of the input, which makes the resampler give up its remainder.
    // The graph takes nothing after that, so a rebuild or the end must follow.
    const int result = av_buffersrc_add_frame_flags(graph_.source, nullptr, 0);
    if (result < 0) return Fail("filter flush failed: " + AvError(result));
    return Pull();
}

bool AudioEncoder::Queue(const AVFrame* samples)
{
    // Counts output samples over all graphs. BuildGraph passes the total as first_pts, so a new
    // graph starts where the last one ended; the first starts at 0, so sound that begins late gets
    // silence in front.
    filteredSamples_ += samples->nb_samples;
    if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(const_cast<uint8_t**>(samples->extended_data)),
                            samples->nb_samples) < samples->nb_samples) {
        return Fail("out of memory");
    }
    return EncodeQueued(false);
}

// Hands whole frames to the codec; at the end also the rest, padded with silence where the
// codec takes only whole frames.
bool AudioEncoder::EncodeQueued(bool final)
{
    const int channels = context_ ? context_->ch_layout.nb_channels : 1;
    const AVSampleFormat format = context_ ? context_->sample_fmt : AV_SAMPLE_FMT_S16;
    const bool shortLastFrame =
        context_ && (context_->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
    while (av_audio_fifo_size(fifo_) >= frameSamples_ || (final && av_audio_fifo_size(fifo_) > 0)) {
        const int available = std::min(av_audio_fifo_size(fifo_), frameSamples_);
        AVFrame* chunk = av_frame_alloc();
        if (!chunk) return Fail("out of memory");
        chunk->format = format;
        av_channel_layout_default(&chunk->ch_layout, channels);
        chunk->sample_rate = context_ ? context_->sample_rate : kAmrRate;
        // With 300 samples left of a 1024 frame, a codec that needs whole frames gets 1024, of
        // which 724 are silence; one that takes a short last frame gets 300.
        chunk->nb_samples = available < frameSamples_ && !shortLastFrame ? frameSamples_ : available;
        bool ok = av_frame_get_buffer(chunk, 0) >= 0;
        if (ok) {
            // Silence goes in before the read, which then overwrites only the first available
            // samples and leaves the padding quiet.
            av_samples_set_silence(chunk->extended_data, 0, chunk->nb_samples, channels, format);
            av_audio_fifo_read(fifo_, reinterpret_cast<void**>(chunk->extended_data), available);
            // Timestamps come from the count alone, not from the source. This holds because the
            // resampler has already turned gaps and overlaps into samples.
            chunk->pts = encodedSamples_;
            encodedSamples_ += chunk->nb_samples;
            ok = amr_ ? EncodeAmr(chunk) : Encode(chunk);
        } else {
            Fail("out of memory");
        }
        av_frame_free(&chunk);
        if (!ok) return false;
    }
    return true;
}

// Relies on a full 160-sample chunk, which EncodeQueued ensures by padding the last one for
// AMR-NB.
bool AudioEncoder::EncodeAmr(const AVFrame* samples)
{
    unsigned char coded[64];
    const int bytes = Encoder_Interface_Encode(amr_, AmrModeFor(options_.audioBitrate),
                                               reinterpret_cast<const int16_t*>(samples->data[0]), coded, 0);
    if (bytes <= 0) return Fail("AMR-NB encoding failed");
    av_packet_unref(packet_);
    if (av_new_packet(packet_, bytes) < 0) return Fail("out of memory");
    std::memcpy(packet_->data, coded, static_cast<size_t>(bytes));
    packet_->pts = packet_->dts = samples->pts;
    packet_->duration = kAmrFrameSamples;
    packet_->stream_index = stream_->index;
    // The muxer may have replaced the stream's time base when the header was written, so the
    // 1/8000 ticks are converted.
    av_packet_rescale_ts(packet_, {1, kAmrRate}, stream_->time_base);
    return emit_(packet_);
}

// A null input flushes the codec.
bool AudioEncoder::Encode(const AVFrame* input)
{
    std::string why;
    return EncodeInto(context_, stream_, packet_, input, emit_, why) || Fail(why);
}

bool AudioEncoder::Finish()
{
    if (!context_ && !amr_) return true;
    // The graph must be drained before the FIFO's rest is encoded, or its last samples would come
    // after the padded final frame. The codec is flushed last; AMR-NB is done once its final chunk
    // is coded.
    if (!Drain() || !EncodeQueued(true)) return false;
    return !context_ || Encode(nullptr);
}

}  // namespace quarn
