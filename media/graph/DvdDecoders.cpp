// The DVD graph's video and audio threads: decode, hand over to the data callbacks, wait for
// the reference clock, present, and announce the events that travel with the pictures.

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "media/clock/CBaseReferenceClock.h"
#include "media/graph/DvdGraph.h"
#include "media/graph/DvdPictureFilter.h"
#include "media/graph/DvdSubpictures.h"

namespace quarn {

namespace {

int64_t To100ns(int64_t ticks90k)
{
    return ticks90k * 1000 / 9;
}

// A decoder with its parser, for one elementary stream.
struct StreamDecoder {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::vector<uint8_t> padded;
    // Sound timed by frame start: (byte offset in what the parser was given, pts) of the frames
    // the packets' times belong to, oldest first.
    std::deque<std::pair<int64_t, int64_t>> unitTimes;
    int64_t fed = 0;  // bytes the parser has taken since it was opened or reset

    ~StreamDecoder() { Close(); }
    void Close()
    {
        avcodec_free_context(&context);
        if (parser) av_parser_close(parser);
        parser = nullptr;
        codec = AV_CODEC_ID_NONE;
    }
    bool Open(AVCodecID id, bool withParser)
    {
        Close();
        const AVCodec* decoder = avcodec_find_decoder(id);
        if (!decoder) return false;
        context = avcodec_alloc_context3(decoder);
        if (!context) return false;
        context->thread_count = 1;
        if (avcodec_open2(context, decoder, nullptr) < 0) {
            Close();
            return false;
        }
        if (withParser) parser = av_parser_init(id);
        codec = id;
        unitTimes.clear();
        fed = 0;
        return true;
    }
    void Reset()
    {
        if (context) avcodec_flush_buffers(context);
        if (parser) {
            const AVCodecID id = codec;
            av_parser_close(parser);
            parser = av_parser_init(id);
        }
        unitTimes.clear();
        fed = 0;
    }
    // Splits data into packets (through the parser when there is one) and sends them; calls
    // onFrame for every decoded frame. unitOffset >= 0: pts is the time of the frame that starts
    // that many bytes into data (the parser's own rule would give it to the frame under way).
    template <typename OnFrame>
    void Decode(const uint8_t* data, int size, int64_t pts, AVFrame* frame, AVPacket* packet, OnFrame onFrame,
                int unitOffset = -1)
    {
        if (!context) return;
        auto sendAndReceive = [&](AVPacket* p) {
            if (avcodec_send_packet(context, p) < 0 && p) return;
            while (avcodec_receive_frame(context, frame) >= 0) {
                onFrame(frame);
                av_frame_unref(frame);
            }
        };
        if (!parser) {
            av_packet_unref(packet);
            if (av_new_packet(packet, size) < 0) return;
            std::memcpy(packet->data, data, static_cast<size_t>(size));
            packet->pts = pts < 0 ? AV_NOPTS_VALUE : pts;
            sendAndReceive(packet);
            return;
        }
        // Parsers read past the end of their input: give them FFmpeg's zeroed padding.
        padded.assign(data, data + size);
        padded.resize(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        data = padded.data();
        if (unitOffset >= 0 && pts >= 0) {
            unitTimes.emplace_back(fed + unitOffset, pts);
            pts = -1;
        }
        while (size > 0) {
            uint8_t* out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(parser, context, &out, &outSize, data, size,
                                              pts < 0 ? AV_NOPTS_VALUE : pts, AV_NOPTS_VALUE, 0);
            if (used < 0) return;
            data += used;
            size -= used;
            fed += used;
            pts = -1;
            if (outSize > 0) {
                av_packet_unref(packet);
                if (av_new_packet(packet, outSize) < 0) return;
                std::memcpy(packet->data, out, static_cast<size_t>(outSize));
                packet->pts = parser->pts;
                if (!unitTimes.empty() || unitOffset >= 0) packet->pts = UnitTime(parser->frame_offset, outSize);
                sendAndReceive(packet);
            }
            if (used == 0 && outSize == 0) break;
        }
    }
    // The time of the frame at [start, start + size) of the parser's input, from unitTimes.
    int64_t UnitTime(int64_t start, int size)
    {
        while (!unitTimes.empty() && unitTimes.front().first < start) unitTimes.pop_front();
        if (unitTimes.empty() || unitTimes.front().first >= start + size) return AV_NOPTS_VALUE;
        const int64_t time = unitTimes.front().second;
        while (!unitTimes.empty() && unitTimes.front().first < start + size) unitTimes.pop_front();
        return time;
    }
    // Pushes out what the decoder still holds, then makes it ready for more.
    template <typename OnFrame>
    void Drain(AVFrame* frame, AVPacket* packet, OnFrame onFrame)
    {
        if (!context) return;
        if (parser) {
            uint8_t* out = nullptr;
            int outSize = 0;
            av_parser_parse2(parser, context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (outSize > 0) {
                av_packet_unref(packet);
                if (av_new_packet(packet, outSize) >= 0) {
                    std::memcpy(packet->data, out, static_cast<size_t>(outSize));
                    packet->pts = parser->pts;
                    avcodec_send_packet(context, packet);
                }
            }
        }
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, frame) >= 0) {
            onFrame(frame);
            av_frame_unref(frame);
        }
        Reset();
    }
};

}  // namespace

bool DvdGraph::HoldWhilePaused(uint64_t generation)
{
    std::unique_lock lock(clockMutex_);
    for (;;) {
        if (stopThreads_ || generation_ != generation) return false;
        const bool held = !running_ || dvdPaused_ || deliveryHeld_;
        if (!held) return true;
        clockChanged_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

bool DvdGraph::WaitUntilDue(int64_t streamTime, uint64_t generation)
{
    for (;;) {
        if (!HoldWhilePaused(generation)) return false;
        // While converting, the conversion's queues hold the decoders back: waiting for the
        // clock as well makes decoding and encoding take turns instead of running side by side.
        if (converting_) return true;
        std::unique_lock lock(clockMutex_);
        if (!clock_) return true;  // no clock: as fast as decoding allows
        const int64_t dueOffset = static_cast<int64_t>(streamTime / rate_.load());
        const int64_t base = baseTime_;
        CBaseReferenceClock* clock = clock_;
        ++clockUsers_;  // SetSyncSource waits until nobody uses the clock it replaces
        lock.unlock();
        bool due = clock->GetTime() >= base + dueOffset;
        if (!due) {
            auto fired = std::make_shared<std::atomic<bool>>(false);
            const AdviseCookie cookie = clock->AdviseTime(base, dueOffset, [this, fired] {
                *fired = true;
                clockChanged_.notify_all();
            });
            lock.lock();
            clockChanged_.wait_for(lock, std::chrono::milliseconds(50), [&] {
                return *fired || stopThreads_ || generation_ != generation || dvdPaused_ ||
                       baseTime_ != base || clock_ != clock;
            });
            lock.unlock();
            clock->Unadvise(cookie);
        }
        lock.lock();
        --clockUsers_;
        lock.unlock();
        clockChanged_.notify_all();
        if (due) return true;
    }
}

void DvdGraph::DeliverEnd(bool video, uint64_t generation)
{
    // Not held back, neither while paused nor while deliveries are held: a stop ends the
    // title's streams, and a run about to start learns at once that its title cannot be read.
    std::lock_guard delivering(video ? videoDeliveryMutex_ : audioDeliveryMutex_);
    if (generation_ != generation) return;  // an end from before a flush is no end of what follows
    if (IDataFeed* feed = feed_) {
        if (video) feed->OnVideoEnd();
        else feed->OnAudioEnd();
    }
}

void DvdGraph::Announce(const DvdItem& marker)
{
    intptr_t param2 = 0;
    {
        std::lock_guard lock(presentedMutex_);
        switch (marker.code) {
        case EC_DVD_DOMAIN_CHANGE:
            presented_.domain = static_cast<int>(marker.param1);
            if (presented_.domain != DVD_DOMAIN_Title) presented_.title = presented_.chapter = 0;
            lastAnnouncedSecond_ = -1;
            break;
        case EC_DVD_TITLE_CHANGE:
            presented_.title = static_cast<int>(marker.param1);
            presented_.titleSet = static_cast<int>(marker.param2);
            lastAnnouncedSecond_ = -1;
            break;
        case EC_DVD_CHAPTER_START:
            presented_.chapter = static_cast<int>(marker.param1);
            break;
        case EC_DVD_AUDIO_STREAM_CHANGE:
            presented_.audioStream = static_cast<int>(marker.param1);
            break;
        case EC_DVD_SUBPICTURE_STREAM_CHANGE:
            presented_.subpictureStream = static_cast<int>(marker.param1);
            presented_.subpictureOn = marker.param2 != 0;
            param2 = marker.param2;
            break;
        case EC_DVD_BUTTON_CHANGE:
            presented_.buttons = static_cast<int>(marker.param1);
            presented_.button = static_cast<int>(marker.param2);
            param2 = marker.param2;
            break;
        default:
            break;
        }
    }
    PostEvent(marker.code, marker.param1, param2);
}

void DvdGraph::AnnounceTime(int64_t titleTime90k)
{
    if (titleTime90k < 0) return;
    presentedTitleTime90k_ = titleTime90k;
    int domain = 0;
    int title = 0;
    {
        std::lock_guard lock(presentedMutex_);
        domain = presented_.domain;
        title = presented_.title;
    }
    if (domain != DVD_DOMAIN_Title) return;
    const int64_t second = titleTime90k / 90000;
    if (second == lastAnnouncedSecond_) return;
    lastAnnouncedSecond_ = second;
    const DvdTitleFacts* facts = disc_.Title(title);
    const int fps = facts && facts->pal ? 25 : 30;
    const DVD_HMSF_TIMECODE time = HmsfOf90k(titleTime90k, fps);
    PostEvent(EC_DVD_CURRENT_HMSF_TIME, static_cast<intptr_t>(PackHmsf(time)),
              facts && facts->pal ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps);
}

namespace {

// How long a decoded picture waits for its subpictures: a disc stores a subpicture packet next
// to pictures shown up to a VBV delay after it, so the video thread reads that far ahead first.
constexpr int64_t kSubpictureLead100ns = 8000000;
// Audio packets that start this long before a jump's time are not decoded; the frames of the
// later ones are cut at the time once decoded (a parser needs some sound before to find them).
constexpr int64_t kAudioPacketSpan90k = 45000;
// A picture also goes when the reader has brought nothing new for this long (a still, the
// end of what is read), and the picture filter lets out what it holds.
constexpr auto kQuietQueue = std::chrono::milliseconds(20);

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// How long a decoded picture is shown: two fields, three with a repeated one (the frame rate
// the decoder read from the sequence header).
int64_t FrameDuration100ns(const AVFrame* frame, const AVCodecContext* context)
{
    const AVRational rate = context && context->framerate.num > 0 ? context->framerate : AVRational{30000, 1001};
    return av_rescale(10000000LL * (2 + frame->repeat_pict), rate.den, 2LL * rate.num);
}

// A decoded picture, still in the decoder's buffer (a reference to it), before its subpictures
// are blended in.
struct PendingPicture {
    std::unique_ptr<AVFrame, FrameFree> frame;
    int64_t time = 0;       // 100 ns on the timeline
    int64_t titleTime = -1;  // 90 kHz, -1 when not placed in the title

    DvdPicture Picture() const
    {
        DvdPicture picture;
        for (int plane = 0; plane < 3; ++plane) {
            picture.planes[plane] = frame->data[plane];
            picture.strides[plane] = frame->linesize[plane];
        }
        picture.width = frame->width;
        picture.titleTime90k = titleTime;
        picture.height = frame->height;
        return picture;
    }
};

// The picture as one block (Y, U, V), as a still menu keeps it.
void CopyPacked(const DvdPicture& picture, std::vector<uint8_t>& out)
{
    out.resize(static_cast<size_t>(picture.width) * picture.height * 3 / 2);
    CopyPicture(picture, PackedPicture(out.data(), picture.width, picture.height));
}

}  // namespace

void DvdGraph::VideoLoop()
{
    StreamDecoder decoder;
    decoder.Open(AV_CODEC_ID_MPEG2VIDEO, true);
    DvdSubpictures subpictures;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::deque<PendingPicture> pending;  // decoded, waiting for their subpictures
    std::vector<uint8_t> menuPicture;  // the last menu picture, before blending
    int menuWidth = 0, menuHeight = 0;
    int64_t menuTime = 0;
    int64_t lastTime = -1;          // 100 ns, last delivered picture
    int64_t lastDuration = 0;       // 100 ns, how long it is shown
    DvdPictureFilter pictures;
    int64_t titleDelta90k = 0;      // title time - timeline, from the latest packet that had both
    bool haveTitleDelta = false;
    int64_t newestRead = -1;        // 100 ns, the newest timestamp taken from the queue
    uint64_t generation = generation_;

    // Blends, delivers, waits for and presents one picture.
    auto show = [&](PendingPicture& p) {
        bool subpicturesOn = false;
        bool menu = false;
        {
            std::lock_guard lock(presentedMutex_);
            menu = presented_.domain == DVD_DOMAIN_VideoManagerMenu || presented_.domain == DVD_DOMAIN_VideoTitleSetMenu;
            // A menu's buttons are drawn by its subpicture: always shown.
            subpicturesOn = menu || (presented_.subpictureOn && presented_.domain == DVD_DOMAIN_Title);
        }
        DvdPicture picture = p.Picture();
        if (menu) {
            // Kept clean, so a still menu can be shown again with another button highlighted.
            CopyPacked(picture, menuPicture);
            menuWidth = picture.width;
            menuHeight = picture.height;
            menuTime = p.time;
        } else {
            menuPicture.clear();
        }
        if (subpicturesOn && subpictures.ShowsAt(p.time)) {
            // The decoder may still predict other pictures from this one: blend into a copy then.
            if (av_frame_make_writable(p.frame.get()) >= 0) {
                picture = p.Picture();
                subpictures.Blend(picture, p.time);
            }
        }
        if (!HoldWhilePaused(generation)) return false;
        {
            std::lock_guard delivering(videoDeliveryMutex_);
            if (generation_ != generation) return false;
            if (IDataFeed* feed = feed_) {
                int64_t base = 0;
                {
                    std::lock_guard lock(clockMutex_);
                    base = baseTime_;
                }
                feed->OnVideoFrame(picture.width, picture.height, base, p.time, picture);
                deliveredUpTo100ns_ = p.time;
            }
        }
        if (!WaitUntilDue(p.time, generation)) return false;
        Present(picture);
        AnnounceTime(p.titleTime);
        if (stepsLeft_ > 0 && --stepsLeft_ == 0) {
            Pause(true);
            PostEvent(EC_STEP_COMPLETE, 0, 0);
        }
        return true;
    };
    // Shows the pictures whose subpictures have had time to arrive (all: every one waiting).
    auto release = [&](bool all) {
        // Scanning backwards jumps every half second: its pictures cannot wait.
        const int64_t lead = backwards_ > 0 ? 0 : kSubpictureLead100ns;
        while (!pending.empty() && (all || pending.front().time + lead <= newestRead)) {
            PendingPicture p = std::move(pending.front());
            pending.pop_front();
            // A flush came first: what waits belongs to it too.
            if (!show(p)) pending.clear();
        }
    };

    // Events read after the pictures the filter still holds wait for them (time: of the last
    // picture read before the event).
    std::deque<std::pair<int64_t, DvdItem>> deferred;
    auto announceDeferred = [&](int64_t shownUpTo) {
        while (!deferred.empty() && deferred.front().first <= shownUpTo) {
            release(true);
            Announce(deferred.front().second);
            deferred.pop_front();
        }
    };
    // The filter's pictures wait for their subpictures.
    auto queue = [&](AVFrame* f) {
        PendingPicture p;
        p.frame.reset(av_frame_alloc());
        if (!p.frame) return;
        p.time = f->pts;
        p.titleTime = DvdPictureFilter::TitleTimeOf(f);
        // The decoder's (or the filter's) buffer itself: no copy until something is blended in.
        av_frame_move_ref(p.frame.get(), f);
        const int64_t time = p.time;
        pending.push_back(std::move(p));
        release(false);
        announceDeferred(time);
    };
    auto deliver = [&](AVFrame* f) {
        if (f->format != AV_PIX_FMT_YUV420P || f->width <= 0 || f->height <= 0) return;
        const int64_t pts = f->best_effort_timestamp;
        // A picture without a time follows the one before, after the fields that one is shown for.
        int64_t time = pts == AV_NOPTS_VALUE ? (lastTime < 0 ? 0 : lastTime + lastDuration) : To100ns(pts);
        if (time <= lastTime) time = lastTime + 1;  // strictly increasing
        // Pictures without a time of their own (most of a film's: a pack holds several) are placed
        // by the time they follow on, so a jump to a time starts at the picture shown then.
        const int64_t titleTime = !haveTitleDelta ? -1
                                  : pts != AV_NOPTS_VALUE ? pts + titleDelta90k
                                                          : time * 9 / 1000 + titleDelta90k;
        // The pictures left out below still count: the next one without a time follows them.
        lastTime = time;
        lastDuration = FrameDuration100ns(f, decoder.context);
        {
            // After a jump to a time: the pictures before it, or not yet placed in the title,
            // are not delivered. Pictures from before the jump's flush leave the time alone.
            std::lock_guard lock(seekMutex_);
            if (seekTarget90k_ >= 0 && generation >= seekGeneration_) {
                if (titleTime < 0 || titleTime < seekTarget90k_) return;
                seekTarget90k_ = -1;
            }
        }
        pictures.SetMode(deinterlace_.load());
        pictures.SetTargetHeight(deliveryHeight_.load());
        pictures.Push(f, time, titleTime, queue);
    };
    auto drain = [&] {
        decoder.Drain(frame, packet, deliver);
        pictures.Drain(queue);
        announceDeferred(INT64_MAX);
        release(true);
    };

    DvdItem item;
    for (;;) {
        if ((!pending.empty() || pictures.Holding()) &&
            !videoQueue_.WaitForItem(kQuietQueue, [this] { return stopThreads_.load(); })) {
            // Nothing more to read for now: what the filter holds goes out too.
            pictures.Drain(queue);
            announceDeferred(INT64_MAX);
            release(true);
        }
        if (!videoQueue_.Pop(item, [this] { return stopThreads_.load(); })) break;
        switch (item.kind) {
        case DvdItem::kFlush:
            announceDeferred(INT64_MAX);
            decoder.Reset();
            pictures.Reset();
            subpictures.Clear();
            pending.clear();
            generation = generation_;
            haveTitleDelta = false;
            newestRead = -1;
            // After a stop the timeline starts again: the times count from there. (Otherwise
            // they only go forward.)
            if (item.code == 1) lastTime = -1;
            break;
        case DvdItem::kHighlight:
            if (item.data.size() == sizeof(DvdHighlight)) {
                DvdHighlight highlight;
                std::memcpy(&highlight, item.data.data(), sizeof highlight);
                subpictures.SetHighlight(highlight);
                // A still menu shows no new picture: show the last one with the new highlight.
                if (!menuPicture.empty() && pending.empty()) {
                    std::vector<uint8_t> shown(menuPicture);
                    const DvdPicture picture = PackedPicture(shown.data(), menuWidth, menuHeight);
                    subpictures.Blend(picture, menuTime);
                    Present(picture);
                }
            }
            break;
        case DvdItem::kPalette:
            if (item.data.size() == 16 * sizeof(uint32_t)) {
                subpictures.SetClut(reinterpret_cast<const uint32_t*>(item.data.data()));
            }
            break;
        case DvdItem::kEvent:
            if (item.code == EC_DVD_DOMAIN_CHANGE || item.code == EC_DVD_TITLE_CHANGE) {
                // The pictures of what ends belong before its end.
                drain();
                haveTitleDelta = false;
            } else if (pictures.Holding()) {
                // Announced once the filter has let out the pictures read before it.
                deferred.push_back({lastTime, item});
                break;
            } else {
                release(true);
            }
            Announce(item);
            break;
        case DvdItem::kStill:
            drain();
            PostEvent(EC_DVD_STILL_ON, item.param1, 0);
            break;
        case DvdItem::kData:
            if (item.pts >= 0) newestRead = std::max(newestRead, To100ns(item.pts));
            if ((item.streamId & 0xFFE0) == 0xBD20) {
                subpictures.AddPacket(item.data.data(), static_cast<int>(item.data.size()), item.pts);
                release(false);
                break;
            }
            if (item.pts >= 0 && item.titleTime >= 0) {
                titleDelta90k = item.titleTime - item.pts;
                haveTitleDelta = true;
            }
            decoder.Decode(item.data.data(), static_cast<int>(item.data.size()), item.pts, frame, packet, deliver);
            break;
        case DvdItem::kEnd:
            // The title's pictures are all out: the feed learns it behind the last of them.
            drain();
            DeliverEnd(true, generation);
            break;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

void DvdGraph::AudioLoop()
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
    uint64_t generation = generation_;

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
        if (!HoldWhilePaused(generation)) return;
        // The feed answers 0 when nobody converts: then the sound is for the listener.
        SoundUse use = SoundUse::Play;
        {
            std::lock_guard delivering(audioDeliveryMutex_);
            if (generation_ != generation) return;
            if (IDataFeed* feed = feed_) {
                use = feed->OnAudioBlock(channels, f->sample_rate, count, time,
                                         reinterpret_cast<const uint8_t*>(samples.data()));
            }
        }
        if (!WaitUntilDue(time, generation)) return;
        if (use == SoundUse::Play && !converting_ && rate_ == 1.0 && backwards_ == 0 && audioOut_) audioOut_->Play(channels, f->sample_rate, samples.data(), count);
    };

    DvdItem item;
    while (audioQueue_.Pop(item, [this] { return stopThreads_.load(); })) {
        if (item.kind == DvdItem::kFlush) {
            if (audioOut_) audioOut_->Flush();
            decoder.Reset();
            generation = generation_;
            nextTime = -1;
            cutAt90k = cutFrom90k = -1;
            haveTitleDelta = false;
            continue;
        }
        if (item.kind == DvdItem::kEnd) {
            DeliverEnd(false, generation);
            continue;
        }
        if (item.kind != DvdItem::kData) continue;
        if (item.pts >= 0 && item.titleTime >= 0) {
            titleDelta90k = item.titleTime - item.pts;
            haveTitleDelta = true;
        }
        {
            // After a jump to a time the sound before it is not played (the pictures before it
            // are not shown either).
            // A packet without a time goes with the one before it.
            std::lock_guard lock(seekMutex_);
            if (audioSeekTarget90k_ >= 0 && generation >= seekGeneration_) {
                if (item.titleTime >= 0) skipping = item.titleTime + kAudioPacketSpan90k <= audioSeekTarget90k_;
                if (skipping) continue;
                cutAt90k = audioSeekTarget90k_;
                audioSeekTarget90k_ = -1;
            }
            if (audioSeekTarget90k_ < 0) skipping = false;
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
