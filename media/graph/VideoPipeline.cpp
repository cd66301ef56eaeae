#include "media/graph/VideoPipeline.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include <QImage>
#include <QMetaObject>
#include <QObject>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "base/ThreadName.h"
#include "media/graph/DvdPictureFilter.h"
#include "media/graph/DvdSubpictures.h"
#include "media/graph/StreamDecoder.h"

namespace quarn {

namespace {

// How long a decoded picture waits for its subpictures: a disc stores a subpicture packet next
// to pictures shown up to a VBV delay after it, so the video thread reads that far ahead first.
constexpr int64_t kSubpictureLead100ns = 8000000;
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

VideoPipeline::VideoPipeline(GraphContext& context, DvdPacketQueue& queue)
    : context_(context), queue_(queue), gui_(new QObject)
{
}

VideoPipeline::~VideoPipeline()
{
    Join();
    sws_freeContext(toRgb_);
    output_.reset();
    delete gui_;  // pictures still queued for the output go with it
}

void VideoPipeline::SetOutput(std::unique_ptr<IVideoOutput> output)
{
    output_ = std::move(output);
}

void VideoPipeline::Start()
{
    thread_ = std::thread([this] {
        NameThisThread("dvd-video");
        Loop();
    });
}

void VideoPipeline::Join()
{
    if (thread_.joinable()) thread_.join();
}

void VideoPipeline::SetOwner(QObject* owner)
{
    if (output_) output_->SetOwner(owner);
    hasSurface_ = owner != nullptr && output_;
}

void VideoPipeline::SetGeometry(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (output_) output_->SetGeometry(left, top, width, height);
}

void VideoPipeline::Present(const DvdPicture& picture)
{
    const int width = picture.width;
    const int height = picture.height;
    const auto now = std::chrono::steady_clock::now();
    // While converting the pictures are only a sign of progress.
    if (context_.clock.Converting() && now - lastShown_ < std::chrono::milliseconds(250)) return;
    if (!hasSurface_) return;
    toRgb_ = sws_getCachedContext(toRgb_, width, height, AV_PIX_FMT_YUV420P, width, height,
                                  AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!toRgb_) return;
    QImage image(width, height, QImage::Format_RGB32);
    uint8_t* out[1] = {image.bits()};
    const int outStride[1] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(toRgb_, picture.planes, picture.strides, 0, height, out, outStride);
    lastShown_ = now;
    double aspect = 4.0 / 3.0;
    {
        std::lock_guard lock(context_.presentedMutex);
        if (const DvdTitleSetFacts* set = context_.disc.TitleSet(context_.presented.titleSet);
            set && context_.presented.domain == DVD_DOMAIN_Title) {
            aspect = static_cast<double>(set->video.ulAspectX) / set->video.ulAspectY;
        }
    }
    {
        std::lock_guard lock(surfaceMutex_);
        pictureWidth_ = width;
        pictureHeight_ = height;
    }
    QMetaObject::invokeMethod(gui_, [this, image, aspect] {
        if (output_) output_->Show(image, aspect);
    }, Qt::QueuedConnection);
}

void VideoPipeline::ToPicture(int32_t& x, int32_t& y)
{
    if (!output_) return;
    const QRect area = output_->PictureArea();
    std::lock_guard lock(surfaceMutex_);
    if (pictureWidth_ <= 0 || pictureHeight_ <= 0 || area.width() <= 0 || area.height() <= 0) return;
    x = (x - area.left()) * pictureWidth_ / area.width();
    y = (y - area.top()) * pictureHeight_ / area.height();
}

void VideoPipeline::Announce(const DvdItem& marker)
{
    intptr_t param2 = 0;
    {
        std::lock_guard lock(context_.presentedMutex);
        Presented& presented = context_.presented;
        switch (marker.code) {
        case EC_DVD_DOMAIN_CHANGE:
            presented.domain = static_cast<int>(marker.param1);
            if (presented.domain != DVD_DOMAIN_Title) presented.title = presented.chapter = 0;
            lastAnnouncedSecond_ = -1;
            break;
        case EC_DVD_TITLE_CHANGE:
            presented.title = static_cast<int>(marker.param1);
            presented.titleSet = static_cast<int>(marker.param2);
            lastAnnouncedSecond_ = -1;
            break;
        case EC_DVD_CHAPTER_START:
            presented.chapter = static_cast<int>(marker.param1);
            break;
        case EC_DVD_AUDIO_STREAM_CHANGE:
            presented.audioStream = static_cast<int>(marker.param1);
            break;
        case EC_DVD_SUBPICTURE_STREAM_CHANGE:
            presented.subpictureStream = static_cast<int>(marker.param1);
            presented.subpictureOn = marker.param2 != 0;
            param2 = marker.param2;
            break;
        case EC_DVD_BUTTON_CHANGE:
            presented.buttons = static_cast<int>(marker.param1);
            presented.button = static_cast<int>(marker.param2);
            param2 = marker.param2;
            break;
        default:
            break;
        }
    }
    context_.events.Post(marker.code, marker.param1, param2);
}

void VideoPipeline::AnnounceTime(int64_t titleTime90k)
{
    if (titleTime90k < 0) return;
    context_.presentedTitleTime90k = titleTime90k;
    int domain = 0;
    int title = 0;
    {
        std::lock_guard lock(context_.presentedMutex);
        domain = context_.presented.domain;
        title = context_.presented.title;
    }
    if (domain != DVD_DOMAIN_Title) return;
    const int64_t second = titleTime90k / 90000;
    if (second == lastAnnouncedSecond_) return;
    lastAnnouncedSecond_ = second;
    const DvdTitleFacts* facts = context_.disc.Title(title);
    const int fps = facts && facts->pal ? 25 : 30;
    const DVD_HMSF_TIMECODE time = HmsfOf90k(titleTime90k, fps);
    context_.events.Post(EC_DVD_CURRENT_HMSF_TIME, static_cast<intptr_t>(PackHmsf(time)),
                         facts && facts->pal ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps);
}

void VideoPipeline::Loop()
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
    int64_t lastDecoded = -1;       // 100 ns, the last decoded picture's own time since a flush
    int64_t lastDuration = 0;       // 100 ns, how long it is shown
    DvdPictureFilter pictures;
    int64_t titleDelta90k = 0;      // title time - timeline, from the latest packet that had both
    bool haveTitleDelta = false;
    int64_t newestRead = -1;        // 100 ns, the newest timestamp taken from the queue
    uint64_t generation = context_.generation;

    // Blends, delivers, waits for and presents one picture.
    auto show = [&](PendingPicture& p) {
        bool subpicturesOn = false;
        bool menu = false;
        {
            std::lock_guard lock(context_.presentedMutex);
            menu = context_.presented.domain == DVD_DOMAIN_VideoManagerMenu || context_.presented.domain == DVD_DOMAIN_VideoTitleSetMenu;
            // A menu's buttons are drawn by its subpicture: always shown.
            subpicturesOn = menu || (context_.presented.subpictureOn && context_.presented.domain == DVD_DOMAIN_Title);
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
        if (!context_.HoldWhilePaused(generation)) return false;
        {
            std::lock_guard delivering(context_.videoDeliveryMutex);
            if (context_.generation != generation) return false;
            if (IDataFeed* feed = context_.feed) {
                feed->OnVideoFrame(picture.width, picture.height, context_.clock.Base(), p.time, picture);
                context_.clock.Delivered(p.time);
            }
        }
        if (!context_.WaitUntilDue(p.time, generation)) return false;
        Present(picture);
        AnnounceTime(p.titleTime);
        if (context_.stepsLeft > 0 && --context_.stepsLeft == 0) {
            context_.clock.SetPaused(true);
            context_.events.Post(EC_STEP_COMPLETE, 0, 0);
        }
        return true;
    };
    // Shows the pictures whose subpictures have had time to arrive (all: every one waiting).
    auto release = [&](bool all) {
        // Scanning backwards jumps every half second: its pictures cannot wait.
        const int64_t lead = context_.backwards > 0 ? 0 : kSubpictureLead100ns;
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
        // A picture without a time follows the one decoded before it, after the fields that one
        // is shown for (the first after a jump, the one delivered last).
        const int64_t follows = lastDecoded >= 0 ? lastDecoded : lastTime;
        const int64_t decodedTime = pts == AV_NOPTS_VALUE ? (follows < 0 ? 0 : follows + lastDuration) : To100ns(pts);
        // Pictures without a time of their own (most of a film's: a pack holds several) are placed
        // by the time they follow on, so a jump to a time starts at the picture shown then. The
        // pictures a jump reads before its time may lie before those delivered already: they are
        // placed by their own times, not pushed after the others, or they would pass for ones
        // after the jump's time.
        const int64_t titleTime = !haveTitleDelta ? -1
                                  : pts != AV_NOPTS_VALUE ? pts + titleDelta90k
                                                          : decodedTime * 9 / 1000 + titleDelta90k;
        int64_t time = decodedTime;
        if (time <= lastTime) time = lastTime + 1;  // strictly increasing
        // The pictures left out below still count: the next one without a time follows them.
        lastDecoded = decodedTime;
        lastTime = time;
        lastDuration = FrameDuration100ns(f, decoder.context);
        {
            // After a jump to a time: the pictures before it, or not yet placed in the title,
            // are not delivered. Pictures from before the jump's flush leave the time alone.
            std::lock_guard lock(context_.seekMutex);
            if (context_.seekTarget90k >= 0 && generation >= context_.seekGeneration) {
                if (titleTime < 0 || titleTime < context_.seekTarget90k) return;
                context_.seekTarget90k = -1;
            }
        }
        pictures.SetMode(context_.deinterlace.load());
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
        // A conversion takes its pictures when the data after them is read, however slowly the
        // reader goes (a busy machine): let out early, a picture would miss its subpicture and
        // the filter its look-ahead. A title's end, a still or a jump lets them out.
        if ((!pending.empty() || pictures.Holding()) && !context_.clock.Converting() &&
            !queue_.WaitForItem(kQuietQueue, [this] { return context_.stopThreads.load(); })) {
            // Nothing more to read for now: what the filter holds goes out too.
            pictures.Drain(queue);
            announceDeferred(INT64_MAX);
            release(true);
        }
        if (!queue_.Pop(item, [this] { return context_.stopThreads.load(); })) break;
        switch (item.kind) {
        case DvdItem::kFlush:
            announceDeferred(INT64_MAX);
            decoder.Reset();
            pictures.Reset();
            subpictures.Clear();
            pending.clear();
            generation = context_.generation;
            haveTitleDelta = false;
            newestRead = -1;
            lastDecoded = -1;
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
            context_.events.Post(EC_DVD_STILL_ON, item.param1, 0);
            break;
        case DvdItem::kData:
            if (context_.copying) {
                // Nothing decoded: the title's time goes on with the packets read.
                if ((item.streamId & 0xFFE0) != 0xBD20) AnnounceTime(item.titleTime);
                break;
            }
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
            context_.DeliverEnd(true, generation);
            break;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

}  // namespace quarn
