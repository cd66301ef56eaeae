#include "media/graph/AudioPipeline.h"

#include <cstdlib>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "base/ThreadName.h"
#include "media/graph/StreamDecoder.h"

namespace quarn {

namespace {

// Audio packets that start this long before a jump's time are not decoded; the frames of the
// later ones are cut at the time once decoded (a parser needs some sound before to find them).
constexpr int64_t kAudioPacketSpan90k = 45000;

}  // namespace

AudioPipeline::AudioPipeline(GraphContext& context, DvdPacketQueue& queue) : context_(context), queue_(queue) {}

AudioPipeline::~AudioPipeline()
{
    Join();
    output_.reset();  // and sound still queued for the device
}

void AudioPipeline::Start()
{
    thread_ = std::thread([this] {
        NameThisThread("dvd-audio");
        Loop();
    });
}

void AudioPipeline::Join()
{
    if (thread_.joinable()) thread_.join();
}

void AudioPipeline::SetVolume(int32_t volume)
{
    volume_ = volume;
    if (output_) output_->SetVolume(volume);
}

void AudioPipeline::Loop()
{
    StreamDecoder decoder;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwrContext* converter = nullptr;
    int converterChannels = 0;
    int converterRate = 0;
    int converterFormat = -1;
    std::vector<int16_t> samples;
    int64_t nextTime = -1;  // 100 ns, where the previous block ended
    bool skipping = false;  // packets before a jump's time are being passed over
    int64_t cutAt90k = -1;  // then the decoded frames before it
    int64_t cutFrom90k = -1;  // where the next frame starts while cutting
    int64_t titleDelta90k = 0;  // title time - timeline, from the latest packet that had both
    bool haveTitleDelta = false;
    uint64_t generation = context_.generation;

    auto deliver = [&](AVFrame* f) {
        const int channels = f->ch_layout.nb_channels;
        if (channels <= 0 || f->sample_rate <= 0 || f->nb_samples <= 0) return;
        if (cutAt90k >= 0) {
            // The frames that end before a jump's time are not played; frames between two
            // timestamps follow the one before.
            if (f->best_effort_timestamp != AV_NOPTS_VALUE) cutFrom90k = f->best_effort_timestamp;
            if (cutFrom90k < 0 || !haveTitleDelta) return;
            const int64_t end = cutFrom90k + static_cast<int64_t>(f->nb_samples) * 90000 / f->sample_rate;
            if (end + titleDelta90k <= cutAt90k) {
                cutFrom90k = end;
                return;
            }
            // The first frame played starts where the cut ones ended.
            nextTime = To100ns(cutFrom90k);
            cutAt90k = -1;
            cutFrom90k = -1;
        }
        if (!converter || channels != converterChannels || f->sample_rate != converterRate || f->format != converterFormat) {
            swr_free(&converter);
            AVChannelLayout layout;
            av_channel_layout_default(&layout, channels);
            if (swr_alloc_set_opts2(&converter, &layout, AV_SAMPLE_FMT_S16, f->sample_rate, &f->ch_layout,
                                    static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
                swr_init(converter) < 0) {
                swr_free(&converter);
                return;
            }
            converterChannels = channels;
            converterRate = f->sample_rate;
            converterFormat = f->format;
        }
        samples.resize(static_cast<size_t>(f->nb_samples) * channels);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
        const int count = swr_convert(converter, out, f->nb_samples, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (count <= 0) return;
        int64_t time = f->best_effort_timestamp == AV_NOPTS_VALUE ? nextTime : To100ns(f->best_effort_timestamp);
        if (time < 0) time = 0;
        // Small jitter against the running end is the decoder's rounding, not a gap.
        if (nextTime >= 0 && std::llabs(time - nextTime) < 20000) time = nextTime;
        nextTime = time + static_cast<int64_t>(count) * 10000000 / f->sample_rate;
        if (!context_.HoldWhilePaused(generation)) return;
        // The feed answers 0 when nobody converts: then the sound is for the listener.
        SoundUse use = SoundUse::Play;
        {
            std::lock_guard delivering(context_.audioDeliveryMutex);
            if (context_.generation != generation) return;
            if (IDataFeed* feed = context_.feed) {
                use = feed->OnAudioBlock(channels, f->sample_rate, count, time,
                                         reinterpret_cast<const uint8_t*>(samples.data()));
            }
        }
        if (!context_.WaitUntilDue(time, generation)) return;
        if (use == SoundUse::Play && !context_.clock.Converting() && context_.clock.Rate() == 1.0 && context_.backwards == 0 && output_) output_->Play(channels, f->sample_rate, samples.data(), count);
    };

    DvdItem item;
    while (queue_.Pop(item, [this] { return context_.stopThreads.load(); })) {
        if (item.kind == DvdItem::kFlush) {
            if (output_) output_->Flush();
            decoder.Reset();
            generation = context_.generation;
            nextTime = -1;
            cutAt90k = cutFrom90k = -1;
            haveTitleDelta = false;
            continue;
        }
        if (item.kind == DvdItem::kEnd) {
            context_.DeliverEnd(false, generation);
            continue;
        }
        if (item.kind != DvdItem::kData || context_.copying) continue;
        if (item.pts >= 0 && item.titleTime >= 0) {
            titleDelta90k = item.titleTime - item.pts;
            haveTitleDelta = true;
        }
        {
            // After a jump to a time the sound before it is not played (the pictures before it
            // are not shown either).
            // A packet without a time goes with the one before it.
            std::lock_guard lock(context_.seekMutex);
            if (context_.audioSeekTarget90k >= 0 && generation >= context_.seekGeneration) {
                if (item.titleTime >= 0) skipping = item.titleTime + kAudioPacketSpan90k <= context_.audioSeekTarget90k;
                if (skipping) continue;
                cutAt90k = context_.audioSeekTarget90k;
                context_.audioSeekTarget90k = -1;
            }
            if (context_.audioSeekTarget90k < 0) skipping = false;
        }
        AVCodecID codec = AV_CODEC_ID_NONE;
        bool parse = true;
        if (item.streamId >= 0xC0 && item.streamId <= 0xC7) codec = AV_CODEC_ID_MP2;
        else if ((item.streamId & 0xFFF8) == 0xBD80) codec = AV_CODEC_ID_AC3;
        else if ((item.streamId & 0xFFF8) == 0xBD88) codec = AV_CODEC_ID_DTS;
        else if ((item.streamId & 0xFFF8) == 0xBDA0) {
            codec = AV_CODEC_ID_PCM_DVD;
            parse = false;
        }
        if (codec == AV_CODEC_ID_NONE) continue;
        if (decoder.codec != codec && !decoder.Open(codec, parse)) continue;
        decoder.Decode(item.data.data(), static_cast<int>(item.data.size()), item.pts, frame, packet, deliver,
                       item.unitOffset);
    }
    swr_free(&converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
}

}  // namespace quarn
