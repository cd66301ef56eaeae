#include "media/graph/DvdPictureFilter.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixfmt.h>
}

namespace quarn {

namespace {

// Frames seen before one is sent: two cycles of the 3:2 cadence.
constexpr std::size_t kLookAhead = 10;
constexpr AVRational kTimeBase = {1, 10000000};
constexpr int kCycle = 5;
// One field of NTSC video and one film frame at 24000/1001, 100 ns.
constexpr int64_t kNtscField100ns = 166833;
constexpr double kFilmFrame100ns = 10000000.0 * 1001.0 / 24000.0;
// A block is combed when its lines' differences to their neighbours (the other field) exceed
// three times those to the lines two away (the same field) by this much per pixel. Progressive
// pictures stay near a ratio of two even on one-line details and grain.
constexpr int kBlock = 16;  // Sad16's width
constexpr int kCombExcessPerPixel = 6;
constexpr int kCombedBlocks = 2;

// The sum of the absolute differences of 16 bytes (SSE2's psadbw where there is one: the check
// then costs a quarter of the plain loop: 0.028 against 0.118 ms a 720x480 picture).
#if defined(__SSE2__)
inline int Sad16(const uint8_t* a, const uint8_t* b)
{
    const __m128i sums = _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}
#else
inline int Sad16(const uint8_t* a, const uint8_t* b)
{
    int sum = 0;
    for (int x = 0; x < 16; ++x) sum += std::abs(a[x] - b[x]);
    return sum;
}
#endif

void SetTitleTime(AVFrame* frame, int64_t titleTime90k)
{
    // libavfilter carries opaque through every filter used here (their copies keep a frame's
    // properties); 0 stands for no title time.
    frame->opaque = reinterpret_cast<void*>(static_cast<intptr_t>(titleTime90k < 0 ? 0 : titleTime90k + 1));
}

// Where the combed frames of a window follow the 3:2 cadence (the same two neighbouring
// places in each cycle of five, and nowhere else): the place of the first of the two, -1 when
// they do not.
int CadencePlace(const std::deque<bool>& combed)
{
    if (combed.size() < 2 * kCycle) return -1;
    for (std::size_t i = kCycle; i < combed.size(); ++i) {
        if (combed[i] != combed[i - kCycle]) return -1;
    }
    int count = 0;
    int first = -1;
    for (int i = 0; i < kCycle; ++i) {
        if (combed[static_cast<std::size_t>(i)]) {
            ++count;
            if (first < 0 || (i == kCycle - 1 && first == 0)) first = i;
        }
    }
    if (count != 2 || !combed[static_cast<std::size_t>((first + 1) % kCycle)]) return -1;
    return first;
}

}  // namespace

bool DvdPictureFilter::ShowsTelecineCadence(const std::deque<bool>& combed)
{
    return CadencePlace(combed) >= 0;
}

DvdPictureFilter::DvdPictureFilter() = default;

DvdPictureFilter::~DvdPictureFilter()
{
    Reset();
}

int64_t DvdPictureFilter::TitleTimeOf(const AVFrame* frame)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(frame->opaque)) - 1;
}

// Reads only the picture it is given, on the calling thread: not instrumented by the thread
// sanitizer, whose check of every pixel read would make playback in that build slower than
// real time.
__attribute__((no_sanitize("thread"))) bool DvdPictureFilter::Combed(const AVFrame* frame)
{
    const int width = frame->width - frame->width % kBlock;
    const int height = frame->height;
    const uint8_t* luma = frame->data[0];
    const int stride = frame->linesize[0];
    if (!luma || width <= 0) return false;
    int combedBlocks = 0;
    // Every other block, as on a chessboard: combing covers whatever moves, so half the blocks
    // find it as surely at half the cost.
    for (int top = 0; top + kBlock + 2 <= height; top += kBlock) {
        for (int left = (top / kBlock) % 2 * kBlock; left < width; left += 2 * kBlock) {
            int cross = 0;
            int same = 0;
            for (int row = top; row < top + kBlock; ++row) {
                const uint8_t* a = luma + static_cast<ptrdiff_t>(row) * stride + left;
                const uint8_t* b = a + stride;
                const uint8_t* c = b + stride;
                cross += Sad16(a, b) + Sad16(b, c);
                same += Sad16(a, c);
            }
            if (cross - 3 * same > kBlock * kBlock * kCombExcessPerPixel && ++combedBlocks >= kCombedBlocks) {
                return true;
            }
        }
    }
    return false;
}

// Film with repeat-field flags: each frame is shown for two or three fields, so its stream
// time steps unevenly. Frames near the film's own grid are put on it.
int64_t DvdPictureFilter::FilmTime(const AVFrame* frame, int64_t time)
{
    if (!frame->interlaced_frame && frame->repeat_pict == 1) {
        sinceRepeat_ = 0;
    } else if (sinceRepeat_ < 1000) {
        ++sinceRepeat_;
    }
    // In 3:2 pulldown every other frame repeats a field.
    if (sinceRepeat_ > 3) {
        pulldownGrid_ = {};
        return time;
    }
    return FilmGrid(pulldownGrid_, time, kNtscField100ns);
}

// The next film frame's place on the grid when time is within tolerance of it; else time,
// where the grid starts again.
int64_t DvdPictureFilter::FilmGrid(Grid& grid, int64_t time, int64_t tolerance)
{
    if (grid.anchor >= 0) {
        ++grid.index;
        const int64_t onGrid = grid.anchor + std::llround(static_cast<double>(grid.index) * kFilmFrame100ns);
        if (std::llabs(time - onGrid) <= tolerance) return onGrid;
    }
    grid.anchor = time;
    grid.index = 0;
    return time;
}

void DvdPictureFilter::Push(AVFrame* decoded, int64_t time, int64_t titleTime90k, const Output& out)
{
    AVFrame* frame = av_frame_alloc();
    if (!frame) return;
    av_frame_move_ref(frame, decoded);
    const int64_t filmTime = FilmTime(frame, time);
    if (titleTime90k >= 0) titleTime90k += (filmTime - time) * 9 / 1000;
    time = filmTime;
    if (time <= lastTime_) time = lastTime_ + 1;
    lastTime_ = time;
    frame->pts = time;
    SetTitleTime(frame, titleTime90k);
    if (frame->interlaced_frame) fieldOrderTop_ = frame->top_field_first;
    const bool combed = mode_ == DVD_Deinterlace_On || (mode_ == DVD_Deinterlace_Auto && Combed(frame));
    held_.push_back({frame, combed});
    while (held_.size() >= kLookAhead) Decide(out, false);
}

void DvdPictureFilter::Decide(const Output& out, bool draining)
{
    if (held_.empty()) return;
    Path path = Path::kPass;
    if (mode_ == DVD_Deinterlace_On) {
        path = Path::kDeinterlace;
    } else if (mode_ == DVD_Deinterlace_Auto) {
        std::deque<bool> window;
        int combedCount = 0;
        for (std::size_t i = 0; i < held_.size() && i < kLookAhead; ++i) {
            window.push_back(held_[i].combed);
            combedCount += held_[i].combed ? 1 : 0;
        }
        const AVFrame* front = held_.front().frame;
        // Hard telecine is NTSC film: 480 lines.
        if (const int place = front->height == 480 ? CadencePlace(window) : -1; place >= 0) {
            telecine_ = true;
            repeatPlace_ = (decided_ + place) % kCycle;
        } else if (!draining && (combedCount == 0 || combedCount > 2 * static_cast<int>(window.size()) / kCycle)) {
            // No combing at all (progressive video, or film standing still), or more than the
            // cadence makes (interlaced video): the stretch of film is over.
            telecine_ = false;
            ivtcGrid_ = {};
        }
        path = telecine_ ? Path::kInverseTelecine : Path::kDeinterlace;
    }
    Held next = held_.front();
    held_.pop_front();
    // In the cadence, fieldmatch rebuilds the first combed frame of each five from the fields
    // of the frame before: the same film frame again, left out when it comes out.
    if (path == Path::kInverseTelecine && (decided_ - repeatPlace_) % kCycle == 0) repeated_.insert(next.frame->pts);
    ++decided_;
    // A combed frame flagged progressive takes the field order of the stream's interlaced ones.
    if (next.combed && !next.frame->interlaced_frame) next.frame->top_field_first = fieldOrderTop_;
    next.frame->interlaced_frame = next.combed ? 1 : 0;
    Send(next.frame, path, out);
}

void DvdPictureFilter::Send(AVFrame* frame, Path path, const Output& out)
{
    if (path != path_ || frame->width != graphWidth_ || frame->height != graphHeight_) {
        EndGraph(out);
        path_ = path;
        if (path != Path::kPass && !Build(path, frame)) path_ = Path::kPass;  // shown as decoded
    }
    if (path_ == Path::kPass) {
        out(frame);
        av_frame_free(&frame);
        return;
    }
    if (av_buffersrc_add_frame_flags(source_, frame, 0) < 0) {
        out(frame);  // a filter that fails loses no picture
    }
    av_frame_free(&frame);
    Pull(out);
}

bool DvdPictureFilter::Build(Path path, const AVFrame* like)
{
    FreeGraph();
    graph_ = avfilter_graph_alloc();
    if (!graph_) return false;
    graph_->nb_threads = 1;
    char args[256];
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=1/10000000:pixel_aspect=1/1:frame_rate=30000/1001",
                  like->width, like->height, like->format);
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args, nullptr, graph_) < 0 ||
        avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_) < 0) {
        FreeGraph();
        return false;
    }
    // bwdif deinterlaces only the frames marked interlaced (the combed ones) and hands the
    // others on as they are. fieldmatch rebuilds film frames from their fields and marks those
    // it cannot rebuild as interlaced for bwdif; the repeated one of each five is left out in
    // Pull (decimate's own choice drops the first frame of a stretch, whose difference to
    // nothing counts as none, and its times then run a film frame early).
    const char* deinterlace = "bwdif=mode=send_frame:parity=auto:deint=interlaced";
    char chain[256];
    if (path == Path::kInverseTelecine) {
        std::snprintf(chain, sizeof chain, "fieldmatch=order=%s:combmatch=full,%s",
                      fieldOrderTop_ ? "tff" : "bff", deinterlace);
    } else {
        std::snprintf(chain, sizeof chain, "%s", deinterlace);
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    int result = -1;
    if (outputs && inputs) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        result = avfilter_graph_parse_ptr(graph_, chain, &inputs, &outputs, nullptr);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (result < 0 || avfilter_graph_config(graph_, nullptr) < 0) {
        FreeGraph();
        return false;
    }
    graphWidth_ = like->width;
    graphHeight_ = like->height;
    return true;
}

void DvdPictureFilter::Pull(const Output& out)
{
    if (!sink_) return;
    AVFrame* filtered = av_frame_alloc();
    if (!filtered) return;
    // bwdif counts in half the time base it is given.
    const AVRational timeBase = av_buffersink_get_time_base(sink_);
    while (av_buffersink_get_frame(sink_, filtered) >= 0) {
        if (filtered->pts != AV_NOPTS_VALUE) filtered->pts = av_rescale_q(filtered->pts, timeBase, kTimeBase);
        if (path_ == Path::kInverseTelecine) {
            if (repeated_.erase(filtered->pts) > 0) {
                av_frame_unref(filtered);
                continue;
            }
            // The film frames on their own grid. A rebuilt frame keeps the time of the video frame
            // it came from: up to a field and a half from its place in a 3:2 cadence, a field in
            // a 2:3 one (and a tick more where the times are rounded); two fields of tolerance
            // still tell a frame from the next place's (two and a half fields on).
            const int64_t time = FilmGrid(ivtcGrid_, filtered->pts, kNtscField100ns * 2);
            const int64_t titleTime = TitleTimeOf(filtered);
            SetTitleTime(filtered, titleTime < 0 ? -1 : titleTime + (time - filtered->pts) * 9 / 1000);
            filtered->pts = time;
        }
        out(filtered);
        av_frame_unref(filtered);
    }
    av_frame_free(&filtered);
}

void DvdPictureFilter::EndGraph(const Output& out)
{
    if (source_ && av_buffersrc_add_frame_flags(source_, nullptr, 0) >= 0) Pull(out);
    FreeGraph();
    path_ = Path::kNone;
}

void DvdPictureFilter::FreeGraph()
{
    avfilter_graph_free(&graph_);
    source_ = sink_ = nullptr;
    graphWidth_ = graphHeight_ = 0;
}

void DvdPictureFilter::Drain(const Output& out)
{
    while (!held_.empty()) Decide(out, true);
    EndGraph(out);
    telecine_ = false;
}

void DvdPictureFilter::Reset()
{
    for (Held& h : held_) av_frame_free(&h.frame);
    held_.clear();
    FreeGraph();
    path_ = Path::kNone;
    telecine_ = false;
    sinceRepeat_ = 1000;
    pulldownGrid_ = {};
    ivtcGrid_ = {};
    repeated_.clear();
    lastTime_ = INT64_MIN;
}

}  // namespace quarn
