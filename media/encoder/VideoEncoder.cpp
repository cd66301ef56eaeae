#include "media/encoder/VideoEncoder.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "media/encoder/AvError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace quarn {

namespace {

constexpr AVRational kTime100ns = {1, 10000000};
// The x264/x265 preset of the constant-quality files (the bitrate profiles keep veryfast). On a
// grainy 2-minute DVD title at CRF 20 under its cap, "faster" took 19 % less time than "fast"
// for the same size at a slightly higher SSIM (0.895 against 0.892); "veryfast" lost SSIM.
constexpr const char* kQualityPreset = "faster";
constexpr int kPictureAlign = 64;  // line starts the encoders' vector code reads best
// A field of 60 Hz video: no picture period is shorter.
constexpr int64_t kShortestPeriod100ns = 166833;
// Each picture of the output is the disc's picture that begins nearest its time; of two equally
// near (every other picture of a half-rate output), the later one, whatever the 100 ns
// roundings of their times: a 3GP output of a range starts with the range's first picture.
constexpr int64_t kTieToLater100ns = 10000;

// Standard rates exactly, others as close as a 1/1000 fraction allows.
AVRational RateFor(double fps)
{
    for (const AVRational standard : {AVRational{30000, 1001}, AVRational{24000, 1001},
                                      AVRational{15000, 1001}, AVRational{60000, 1001}}) {
        if (std::fabs(av_q2d(standard) - fps) < 0.005) return standard;
    }
    if (std::fabs(fps - std::round(fps)) < 0.0005) return {static_cast<int>(std::lround(fps)), 1};
    return av_d2q(fps, 100000);
}

}  // namespace

VideoEncoder::VideoEncoder(const EncoderOptions& options, const AVCodec* codec, EmitPacket emit)
    : options_(options), codec_(codec), emit_(std::move(emit))
{
}

VideoEncoder::~VideoEncoder()
{
    avcodec_free_context(&context_);
    graph_.Free();
    av_buffer_pool_uninit(&picturePool_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

bool VideoEncoder::Fail(std::string reason)
{
    if (error_.empty()) error_ = std::move(reason);
    return false;
}

bool VideoEncoder::Open(AVFormatContext* output, int inputWidth, int inputHeight, int64_t period100ns, int64_t origin)
{
    const EncoderOptions& o = options_;
    origin_ = origin;
    sourcePeriod100ns_ = period100ns;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return Fail("out of memory");
    if (o.frameRate > 0) {
        frameRate_ = RateFor(o.frameRate);
    } else if (period100ns > 0) {
        frameRate_ = RateFor(1e7 / static_cast<double>(period100ns));
    } else {
        frameRate_ = {25, 1};
    }
    if (codec_->supported_framerates) {
        // Codecs with a fixed list of rates (MPEG-1/2) take the nearest one.
        const int best = av_find_nearest_q_idx(frameRate_, codec_->supported_framerates);
        frameRate_ = codec_->supported_framerates[best];
    }
    const int pictureWidth = o.width > 0 ? o.width : inputWidth;
    const int pictureHeight = o.height > 0 ? o.height : inputHeight;
    context_ = avcodec_alloc_context3(codec_);
    if (!context_) return Fail("out of memory");
    AVCodecContext* c = context_;
    c->width = pictureWidth + o.padLeft + o.padRight;
    c->height = pictureHeight + o.padTop + o.padBottom;
    c->time_base = av_inv_q(frameRate_);
    c->framerate = frameRate_;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (codec_->pix_fmts) {
        bool has420 = false;
        for (const AVPixelFormat* p = codec_->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
            has420 = has420 || *p == AV_PIX_FMT_YUV420P;
        }
        if (!has420) c->pix_fmt = codec_->pix_fmts[0];
    }
    if (o.videoBitrate > 0) c->bit_rate = o.videoBitrate;
    c->gop_size = std::max(12, static_cast<int>(std::lround(av_q2d(frameRate_) * 5)));
    c->sample_aspect_ratio = o.aspect > 0 ? av_d2q(o.aspect * c->height / c->width, 1000) : AVRational{1, 1};
    c->thread_count = 0;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (o.quality > 0) {
        c->rc_max_rate = o.maxVideoBitrate;
        c->rc_buffer_size = static_cast<int>(std::min<int64_t>(INT_MAX, 2 * o.maxVideoBitrate));
    }
    if (codec_->id == AV_CODEC_ID_H264 && o.quality > 0) {
        // Constant quality is for today's phones, tablets and TVs: High profile, level 3.1.
        av_opt_set(c->priv_data, "preset", kQualityPreset, 0);
        av_opt_set_double(c->priv_data, "crf", o.quality, 0);
        av_opt_set(c->priv_data, "profile", "high", 0);
        c->level = 31;
    } else if (codec_->id == AV_CODEC_ID_HEVC) {
        av_opt_set(c->priv_data, "preset", kQualityPreset, 0);
        if (o.quality > 0) av_opt_set_double(c->priv_data, "crf", o.quality, 0);
        // x265 writes its own report to standard error; its failures reach us as results.
        av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
        // Apple's players take HEVC in MP4 only under this tag.
        c->codec_tag = MKTAG('h', 'v', 'c', '1');
    } else if (codec_->id == AV_CODEC_ID_H264) {
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        // Portable players decode the baseline profile; the PSP wants main.
        const bool psp = std::strcmp(output->oformat->name, "psp") == 0;
        av_opt_set(c->priv_data, "profile", psp ? "main" : "baseline", 0);
        c->level = 30;
        // x264's own choice (1.5 threads a core) leaves a small machine's cores idle while its frame
        // threads wait on each other beside our decoder and sound lane; two a core fill them
        // (2 cores: 3% less time, same pictures within 0.0001 SSIM).
        const int cores = av_cpu_count();
        if (cores <= 4) c->thread_count = 2 * cores;
    }
    AVDictionary* encoderOptions = nullptr;
    const int result = avcodec_open2(c, codec_, &encoderOptions);
    av_dict_free(&encoderOptions);
    if (result < 0) {
        return Fail(std::string("cannot open the video encoder ") + codec_->name + " for " + std::to_string(c->width) +
                    "x" + std::to_string(c->height) + " at " + std::to_string(av_q2d(frameRate_)) +
                    " fps: " + AvError(result));
    }
    stream_ = avformat_new_stream(output, nullptr);
    if (!stream_) return Fail("out of memory");
    avcodec_parameters_from_context(stream_->codecpar, c);
    stream_->time_base = c->time_base;
    stream_->avg_frame_rate = frameRate_;
    stream_->sample_aspect_ratio = c->sample_aspect_ratio;
    if (std::strcmp(output->oformat->name, "avi") == 0 && codec_->id == AV_CODEC_ID_MPEG4) {
        stream_->codecpar->codec_tag = MKTAG('X', 'V', 'I', 'D');
    }
    return BuildGraph(inputWidth, inputHeight);
}

bool VideoEncoder::BuildGraph(int width, int height)
{
    const EncoderOptions& o = options_;
    graph_.Free();
    graph_.graph = avfilter_graph_alloc();
    if (!graph_.graph) return Fail("out of memory");
    graph_.graph->nb_threads = 1;
    char args[256];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", width, height,
                  AV_PIX_FMT_YUV420P, kTime100ns.num, kTime100ns.den);
    if (avfilter_graph_create_filter(&graph_.source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                     graph_.graph) < 0 ||
        avfilter_graph_create_filter(&graph_.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph_.graph) < 0) {
        return Fail("cannot set up the picture filters");
    }

    // Crops are in output pixels of a picture scaled so that, once cropped, W x H remains.
    std::string chain;
    const int w = context_->width - o.padLeft - o.padRight;
    const int h = context_->height - o.padTop - o.padBottom;
    const int scaledWidth = w + o.cropLeft + o.cropRight;
    const int scaledHeight = h + o.cropTop + o.cropBottom;
    char step[256];
    graph_.scalesFirst = scaledWidth != width || scaledHeight != height;
    if (graph_.scalesFirst) {
        std::snprintf(step, sizeof step, "scale=w=%d:h=%d:flags=%s,", scaledWidth, scaledHeight,
                      ScaleFilterFlagsFor(width, height, scaledWidth, scaledHeight));
        chain += step;
    }
    if (scaledWidth != w || scaledHeight != h) {
        std::snprintf(step, sizeof step, "crop=w=%d:h=%d:x=%d:y=%d,", w, h, o.cropLeft, o.cropTop);
        chain += step;
    }
    if (context_->width != w || context_->height != h) {
        std::snprintf(step, sizeof step, "pad=w=%d:h=%d:x=%d:y=%d:color=0x%06X,", context_->width, context_->height,
                      o.padLeft, o.padTop, o.padColor);
        chain += step;
    }
    std::snprintf(step, sizeof step, "setsar=sar=%d/%d,fps=fps=%d/%d:round=near,format=pix_fmts=%s",
                  context_->sample_aspect_ratio.num, context_->sample_aspect_ratio.den, frameRate_.num,
                  frameRate_.den, av_get_pix_fmt_name(context_->pix_fmt));
    chain += step;

    if (const int result = graph_.Link(chain); result < 0) {
        return Fail("cannot set up the picture filters \"" + chain + "\": " + AvError(result));
    }
    graphWidth_ = width;
    graphHeight_ = height;
    av_buffer_pool_uninit(&picturePool_);  // its buffers are for another size
    return true;
}

bool VideoEncoder::Feed(int width, int height, int64_t time, const uint8_t* picture)
{
    if (!context_) return true;
    if (time < origin_) return true;
    if (width != graphWidth_ || height != graphHeight_) {
        // A picture size change mid-title: bring it to the first size, so the frame-rate
        // filter keeps its timeline and the output its size.
        resized_.resize(static_cast<size_t>(graphWidth_) * graphHeight_ * 3 / 2);
        if (!resizer_.Scale(picture, width, height, resized_.data(), graphWidth_, graphHeight_)) {
            return Fail("cannot resize a picture of " + std::to_string(width) + "x" + std::to_string(height));
        }
        picture = resized_.data();
        width = graphWidth_;
        height = graphHeight_;
    }
    AVFrame* frame = frame_;
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    const bool lend = graph_.scalesFirst;
    if (lend) {
        av_image_fill_arrays(frame->data, frame->linesize, picture, AV_PIX_FMT_YUV420P, width, height, 1);
    } else {
        // A later filter (the frame-rate one) may keep the picture: it is copied into a buffer
        // of the encoder's own.
        if (!picturePool_) {
            const int bytes = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, kPictureAlign);
            picturePool_ = bytes > 0 ? av_buffer_pool_init(static_cast<size_t>(bytes), nullptr) : nullptr;
        }
        frame->buf[0] = picturePool_ ? av_buffer_pool_get(picturePool_) : nullptr;
        if (!frame->buf[0]) return Fail("out of memory");
        av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, AV_PIX_FMT_YUV420P, width, height,
                             kPictureAlign);
        uint8_t* source[4];
        int sourceLines[4];
        av_image_fill_arrays(source, sourceLines, picture, AV_PIX_FMT_YUV420P, width, height, 1);
        av_image_copy(frame->data, frame->linesize, const_cast<const uint8_t**>(source), sourceLines,
                      AV_PIX_FMT_YUV420P, width, height);
    }
    frame->pts = time - origin_ + kTieToLater100ns;
    // Opened on its first picture, the encoder learns the pictures' step from the next one: the
    // end of the last picture depends on it.
    if (sourcePeriod100ns_ == 0 && lastPts_ != INT64_MIN && frame->pts - lastPts_ >= kShortestPeriod100ns) {
        sourcePeriod100ns_ = frame->pts - lastPts_;
    }
    lastPts_ = frame->pts;
    // When the pictures are scaled first, the scaler reads the caller's picture during this call
    // and lets it go: it is lent instead of copied.
    std::atomic<bool> returned{false};
    if (lend) {
        frame->buf[0] = av_buffer_create(const_cast<uint8_t*>(picture), width * height * 3 / 2,
                                         [](void* opaque, uint8_t*) { static_cast<std::atomic<bool>*>(opaque)->store(true); },
                                         &returned, AV_BUFFER_FLAG_READONLY);
        if (!frame->buf[0]) return Fail("out of memory");
    }
    const int result = av_buffersrc_add_frame_flags(graph_.source, frame, lend ? AV_BUFFERSRC_FLAG_PUSH : 0);
    if (result < 0) return Fail("picture filter failed: " + AvError(result));
    const bool pulled = Pull();
    if (lend && !returned) {
        // The graph kept the caller's picture after all: let go of the graph (and the picture
        // with it) now, while the caller's memory is still there, and stop.
        graph_.Free();
        return Fail("the picture filters kept a picture they were lent");
    }
    return pulled;
}

bool VideoEncoder::Pull()
{
    AVFrame* filtered = av_frame_alloc();
    if (!filtered) return Fail("out of memory");
    bool ok = true;
    while (ok && av_buffersink_get_frame(graph_.sink, filtered) >= 0) {
        filtered->pict_type = AV_PICTURE_TYPE_NONE;
        ok = Encode(filtered);
        av_frame_unref(filtered);
    }
    av_frame_free(&filtered);
    return ok;
}

bool VideoEncoder::Drain()
{
    if (!graph_.graph) return true;
    // The pictures' end is where the last one ends, not where it starts: the frame-rate filter
    // would otherwise leave the last picture out.
    int64_t end = AV_NOPTS_VALUE;
    if (lastPts_ != INT64_MIN) {
        // A single picture has no step: it lasts one output frame.
        end = lastPts_ + (sourcePeriod100ns_ > 0 ? sourcePeriod100ns_ : av_rescale_q(1, av_inv_q(frameRate_), kTime100ns));
    }
    const int result = end != AV_NOPTS_VALUE ? av_buffersrc_close(graph_.source, end, 0)
                                             : av_buffersrc_add_frame_flags(graph_.source, nullptr, 0);
    if (result < 0) return Fail("filter flush failed: " + AvError(result));
    return Pull();
}

bool VideoEncoder::Encode(const AVFrame* input)
{
    std::string why;
    return EncodeInto(context_, stream_, packet_, input, emit_, why) || Fail(why);
}

bool VideoEncoder::Finish()
{
    if (!context_) return true;
    return Drain() && Encode(nullptr);
}

}  // namespace quarn
