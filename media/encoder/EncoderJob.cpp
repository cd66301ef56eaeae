#include "media/encoder/EncoderJob.h"

#include "base/Log.h"
#include "base/ThreadName.h"
#include "media/encoder/AvError.h"
#include "media/encoder/ContainerTable.h"
#include "media/encoder/Muxer.h"
#include "media/encoder/TrackWriter.h"
#include "media/encoder/PictureScaler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <opencore-amrnb/interf_enc.h>
}

namespace quarn {

namespace {

constexpr AVRational kTime100ns = {1, 10000000};
// How long to wait for the other stream before opening the output without it.
constexpr int64_t kVideoOnlyAfter100ns = 2 * 10000000LL;
constexpr int64_t kAudioOnlyAfter100ns = 10 * 10000000LL;
constexpr int kAmrRate = 8000;
constexpr int kAmrFrameSamples = 160;
constexpr int kHighestDeviceRate = 48000;  // the highest sample rate the devices take
// The x264/x265 preset of the constant-quality files (the bitrate profiles keep veryfast). On a
// grainy 2-minute DVD title at CRF 20 under its cap, "faster" took 19 % less time than "fast"
// for the same size at a slightly higher SSIM (0.895 against 0.892); "veryfast" lost SSIM.
constexpr const char* kQualityPreset = "faster";
constexpr int kPictureAlign = 64;  // line starts the encoders' vector code reads best

// Standard rates exactly, others as close as a 1/1000 fraction allows.
// A field of 60 Hz video: no picture period is shorter.
constexpr int64_t kShortestPeriod100ns = 166833;
// Each picture of the output is the disc's picture that begins nearest its time; of two equally
// near (every other picture of a half-rate output), the later one, whatever the 100 ns
// roundings of their times: a 3GP output of a range starts with the range's first picture.
constexpr int64_t kTieToLater100ns = 10000;

AVRational RateFor(double fps)
{
    for (const AVRational standard : {AVRational{30000, 1001}, AVRational{24000, 1001},
                                      AVRational{15000, 1001}, AVRational{60000, 1001}}) {
        if (std::fabs(av_q2d(standard) - fps) < 0.005) return standard;
    }
    if (std::fabs(fps - std::round(fps)) < 0.0005) return {static_cast<int>(std::lround(fps)), 1};
    return av_d2q(fps, 100000);
}

// AMR-NB mode for a bit rate: the highest mode not above it.
Mode AmrModeFor(int64_t bitsPerSecond)
{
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

struct PendingVideo {
    int width;
    int height;
    int64_t time;
    std::vector<uint8_t> picture;
};

struct PendingAudio {
    int channels;
    int sampleRate;
    int64_t time;
    std::vector<uint8_t> samples;
};

struct FilterGraph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    bool scalesFirst = false;  // pictures: the first filter is the scaler
    ~FilterGraph() { avfilter_graph_free(&graph); }
};

// Puts the filter chain between the graph's source and sink and configures the graph.
int LinkChain(FilterGraph& graph, const std::string& chain)
{
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    int result = AVERROR(ENOMEM);
    if (outputs && inputs) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = graph.source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = graph.sink;
        result = avfilter_graph_parse_ptr(graph.graph, chain.c_str(), &inputs, &outputs, nullptr);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return result < 0 ? result : avfilter_graph_config(graph.graph, nullptr);
}

}  // namespace

std::string EncoderNameFor(const std::string& codec)
{
    if (codec == "libfaac") return "aac";
    if (codec == "wmav3") return "wmav2";   // no WMA 9 encoder in FFmpeg
    if (codec == "wmv3") return "wmv2";     // no WMV 9 encoder in FFmpeg
    if (codec == "ogg") return "libvorbis";
    if (codec == "libamr_nb") return "libopencore_amrnb";
    return codec;
}

std::string MuxerNameFor(const std::string& format)
{
    const ContainerRow* row = ContainerNamed(format);
    return row && !row->muxer.empty() ? std::string(row->muxer) : format;
}

struct EncoderJob::State {
    EncoderOptions options;
    std::string error;            // guarded by errorMutex
    std::mutex errorMutex;
    bool running = false;
    std::atomic<bool> failed{false};
    bool opened = false;

    const AVOutputFormat* muxer = nullptr;
    const AVCodec* videoEncoder = nullptr;
    const AVCodec* audioEncoder = nullptr;
    bool amrAudio = false;
    bool wantVideo = false;
    bool wantAudio = false;

    std::deque<PendingVideo> pendingVideo;
    std::deque<PendingAudio> pendingAudio;
    // The streams written from the disc's packets, by their place in the options' tracks.
    std::vector<std::unique_ptr<TrackWriter>> trackWriters;
    std::vector<AVStream*> trackStreams;
    struct PendingPacket {
        int track;
        int64_t time;
        int32_t unitOffset;
        std::vector<uint8_t> data;
    };
    std::deque<PendingPacket> pendingPackets;
    int64_t origin = 0;
    // Sound placed this much early (100 ns): the sound encoder's priming, where the container
    // cannot say to skip it (AVI), so its sound still lines up with the pictures.
    int64_t audioLead = 0;

    Muxer mux;                         // the file: header, interleaving, trailer
    AVFormatContext* output = nullptr;  // the muxer's container, for the streams' set-up
    AVCodecContext* videoContext = nullptr;
    AVCodecContext* audioContext = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    FilterGraph videoGraph;
    FilterGraph audioGraph;
    int graphWidth = 0, graphHeight = 0;
    int graphChannels = 0, graphRate = 0;
    AVRational frameRate = {0, 1};
    void* amr = nullptr;
    // Filtered sound waits here until a whole encoder frame is there, so the audio filters can
    // be rebuilt when the source's format changes without a short frame mid-stream.
    AVAudioFifo* fifo = nullptr;
    int encoderFrameSamples = 0;
    int64_t filteredSamples = 0;  // samples the audio filters produced so far
    int64_t encodedSamples = 0;   // samples handed to the audio encoder so far
    AVFrame* frame = nullptr;          // the pictures'
    AVPacket* packet = nullptr;
    AVFrame* audioFrame = nullptr;     // the sound's, used on the audio lane
    AVPacket* audioPacket = nullptr;

    // Sound is filtered and encoded on a lane of its own once the file is open, so the MP3/AAC
    // encoder runs beside the picture encoder instead of after it.
    struct AudioLane {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<PendingAudio> blocks;  // guarded by mutex
        bool ending = false;              // guarded by mutex
    } lane;
    static constexpr std::size_t kLaneBlocks = 32;
    PictureScaler resizer;
    std::vector<uint8_t> resized;
    // Buffers for the pictures the filters may keep, reused picture after picture: a fresh
    // allocation each time costs page faults and the heap's trimming (madvise and a TLB flush
    // on every core) for every picture.
    AVBufferPool* picturePool = nullptr;

    ~State()
    {
        StopLane();
        Release();
    }

    bool Fail(std::string reason)
    {
        std::lock_guard lock(errorMutex);
        if (!failed) {
            qCInfo(lcEncoder).noquote() << "encoding failed:" << QString::fromStdString(reason);
            error = std::move(reason);
            failed = true;
        }
        return false;
    }

    std::string Error()
    {
        std::lock_guard lock(errorMutex);
        return error;
    }

    void StartLane()
    {
        lane.thread = std::thread([this] {
            NameThisThread("encode-audio");
            for (;;) {
                PendingAudio block;
                {
                    std::unique_lock lock(lane.mutex);
                    lane.changed.wait(lock, [this] { return lane.ending || !lane.blocks.empty(); });
                    if (lane.blocks.empty()) return;
                    block = std::move(lane.blocks.front());
                    lane.blocks.pop_front();
                }
                lane.changed.notify_all();
                if (!failed) {
                    FeedAudio(block.channels, block.sampleRate, block.time, block.samples.data(),
                              static_cast<int>(block.samples.size()));
                }
            }
        });
    }

    // Waits while the lane is full; false when the job has failed.
    bool PushToLane(PendingAudio block)
    {
        std::unique_lock lock(lane.mutex);
        lane.changed.wait(lock, [this] { return failed || lane.blocks.size() < kLaneBlocks; });
        if (failed) return false;
        lane.blocks.push_back(std::move(block));
        lock.unlock();
        lane.changed.notify_all();
        return true;
    }

    // Lets the lane finish what it holds.
    void StopLane()
    {
        if (!lane.thread.joinable()) return;
        {
            std::lock_guard lock(lane.mutex);
            lane.ending = true;
        }
        lane.changed.notify_all();
        lane.thread.join();
    }

    void Release()
    {
        avcodec_free_context(&videoContext);
        avcodec_free_context(&audioContext);
        output = nullptr;  // the muxer's
        avfilter_graph_free(&videoGraph.graph);
        avfilter_graph_free(&audioGraph.graph);
        av_buffer_pool_uninit(&picturePool);
        av_frame_free(&frame);
        av_packet_free(&packet);
        av_frame_free(&audioFrame);
        av_packet_free(&audioPacket);
        if (fifo) {
            av_audio_fifo_free(fifo);
            fifo = nullptr;
        }
        if (amr) {
            Encoder_Interface_exit(amr);
            amr = nullptr;
        }
    }

    bool ChooseCodecs();
    bool Open();
    bool OpenVideo(int inputWidth, int inputHeight, int64_t period100ns);
    int64_t sourcePeriod100ns = 0;          // the pictures' step, 0 when unknown
    int64_t lastVideoPts = AV_NOPTS_VALUE;  // of the last picture fed, on the graph's timeline
    bool OpenAudio(int inputChannels, int inputRate);
    bool BuildVideoGraph(int width, int height);
    bool BuildAudioGraph(int channels, int rate);
    bool FeedVideo(int width, int height, int64_t time, const uint8_t* picture);
    bool FeedAudio(int channels, int sampleRate, int64_t time, const uint8_t* samples, int size);
    enum StreamKind { kVideo, kAudio };
    // Moves what a graph has ready into its encoder; Drain first flushes the graph.
    bool Pull(StreamKind kind);
    bool Drain(StreamKind kind);
    bool QueueAudio(const AVFrame* samples);
    bool EncodeQueuedAudio(bool final);
    bool EncodeAmr(const AVFrame* samples);
    bool Encode(AVCodecContext* context, AVStream* stream, const AVFrame* frame);
    bool Write(AVPacket* pkt);
    bool WriteTrackPacket(size_t track, AVPacket* pkt);
    bool AddTrackPacket(const PendingPacket& packet);
    void Describe(AVStream* stream, const std::string& language, const std::string& title) const;
    bool ReadyToOpen() const;
    bool Finish();
};

bool EncoderJob::State::ChooseCodecs()
{
    const EncoderOptions& o = options;
    // A named format must exist as named; only without one does the file name decide.
    const std::string muxerName = MuxerNameFor(o.format);
    muxer = muxerName.empty() ? av_guess_format(nullptr, o.output.c_str(), nullptr)
                              : av_guess_format(muxerName.c_str(), nullptr, nullptr);
    if (!muxer) {
        return Fail(o.format.empty() ? "cannot tell the output format from \"" + o.output + "\""
                                     : "unknown output format \"" + o.format + "\"");
    }
    if (o.video) {
        if (!o.videoCodec.empty()) {
            const std::string name = EncoderNameFor(o.videoCodec);
            videoEncoder = avcodec_find_encoder_by_name(name.c_str());
            if (!videoEncoder || videoEncoder->type != AVMEDIA_TYPE_VIDEO) {
                return Fail("video encoder \"" + o.videoCodec + "\" is not available");
            }
        } else if (muxer->video_codec != AV_CODEC_ID_NONE) {
            videoEncoder = avcodec_find_encoder(muxer->video_codec);
        }
    }
    if (o.audio) {
        const std::string name = EncoderNameFor(o.audioCodec);
        if (name == "libopencore_amrnb" ||
            (o.audioCodec.empty() && muxer->audio_codec == AV_CODEC_ID_AMR_NB)) {
            amrAudio = true;
        } else if (!o.audioCodec.empty()) {
            audioEncoder = avcodec_find_encoder_by_name(name.c_str());
            if (!audioEncoder || audioEncoder->type != AVMEDIA_TYPE_AUDIO) {
                return Fail("audio encoder \"" + o.audioCodec + "\" is not available");
            }
        } else if (muxer->audio_codec != AV_CODEC_ID_NONE) {
            audioEncoder = avcodec_find_encoder(muxer->audio_codec);
        }
    }
    for (size_t t = 0; t < o.tracks.size(); ++t) {
        std::string why;
        auto writer = TrackWriter::For(o.tracks[t], [this, t](AVPacket* pkt) { return WriteTrackPacket(t, pkt); }, why);
        if (!writer) return Fail(why);
        trackWriters.push_back(std::move(writer));
    }
    wantVideo = videoEncoder != nullptr;
    wantAudio = audioEncoder != nullptr || amrAudio;
    if (!wantVideo && !wantAudio) {
        return Fail("nothing to encode: no video and no audio encoder for \"" + o.output + "\"");
    }
    const AVCodecID videoId = videoEncoder ? videoEncoder->id : AV_CODEC_ID_NONE;
    const AVCodecID audioId = amrAudio ? AV_CODEC_ID_AMR_NB
                                       : audioEncoder ? audioEncoder->id : AV_CODEC_ID_NONE;
    if ((videoId != AV_CODEC_ID_NONE &&
         avformat_query_codec(muxer, videoId, FF_COMPLIANCE_NORMAL) == 0) ||
        (audioId != AV_CODEC_ID_NONE &&
         avformat_query_codec(muxer, audioId, FF_COMPLIANCE_NORMAL) == 0)) {
        return Fail(std::string("the \"") + muxer->name + "\" format cannot hold " +
                    (videoEncoder ? videoEncoder->name : "") + " " +
                    (amrAudio ? "amr_nb" : audioEncoder ? audioEncoder->name : ""));
    }
    return true;
}

bool EncoderJob::State::ReadyToOpen() const
{
    // Without a frame rate of its own the job takes the source's, read from a few pictures.
    const std::size_t picturesNeeded = options.frameRate > 0 ? 1 : 4;
    const bool haveVideo = pendingVideo.size() >= picturesNeeded;
    const bool haveAudio = !pendingAudio.empty();
    if ((!wantVideo || haveVideo) && (!wantAudio || haveAudio)) return true;
    if (wantVideo && haveVideo &&
        pendingVideo.back().time - pendingVideo.front().time >= kVideoOnlyAfter100ns) {
        return true;
    }
    return wantAudio && haveAudio &&
           pendingAudio.back().time - pendingAudio.front().time >= kAudioOnlyAfter100ns;
}

bool EncoderJob::State::Open()
{
    opened = true;
    const bool withVideo = wantVideo && !pendingVideo.empty();
    const bool withAudio = wantAudio && !pendingAudio.empty();
    // The first picture starts the file at 0: a container without start times (AVI) would
    // otherwise hold it for the sound that came a moment before, and every picture would sit
    // late. Sound from before it is trimmed; sound that starts later is preceded by silence.
    origin = withVideo ? pendingVideo.front().time : pendingAudio.front().time;

    if (!mux.Create(muxer, options.output)) return Fail(mux.Error());
    output = mux.Context();
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    audioFrame = av_frame_alloc();
    audioPacket = av_packet_alloc();
    if (!frame || !packet || !audioFrame || !audioPacket) return Fail("out of memory");

    if (withVideo) {
        // The source's picture period: the median step between the first pictures. Steps
        // shorter than a field of the fastest video are no picture period (a picture handed
        // over twice at a jump), and would make a frame rate of thousands.
        std::vector<int64_t> steps;
        for (std::size_t i = 1; i < pendingVideo.size() && steps.size() < 8; ++i) {
            const int64_t step = pendingVideo[i].time - pendingVideo[i - 1].time;
            if (step >= kShortestPeriod100ns) steps.push_back(step);
        }
        std::sort(steps.begin(), steps.end());
        const int64_t period = steps.empty() ? 0 : steps[steps.size() / 2];
        sourcePeriod100ns = period;
        const PendingVideo& first = pendingVideo.front();
        if (!OpenVideo(first.width, first.height, period)) return false;
    }
    if (withAudio) {
        const PendingAudio& first = pendingAudio.front();
        if (!OpenAudio(first.channels, first.sampleRate)) return false;
        Describe(audioStream, options.audioLanguage, options.audioTitle);
        if (!options.tracks.empty() && options.audioDefault) audioStream->disposition |= AV_DISPOSITION_DEFAULT;
    }
    for (size_t t = 0; t < trackWriters.size(); ++t) {
        AVStream* stream = avformat_new_stream(output, nullptr);
        if (!stream) return Fail("out of memory");
        if (!trackWriters[t]->Describe(stream)) return Fail(trackWriters[t]->Error());
        trackStreams.push_back(stream);
    }
    // Beside several tracks a player is told which picture and sound to start with.
    if (videoStream && !options.tracks.empty()) videoStream->disposition |= AV_DISPOSITION_DEFAULT;

    // AVI has no start times: shifting every stream so the sound encoder's priming starts at 0
    // would hold the first picture for two frame periods.
    if (std::strcmp(muxer->name, "avi") == 0) {
        output->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
        // A player plays the priming as sound: the source's first moment of it is left out
        // instead, or all the sound would sit that much late (MP3: 1105 samples, 25 ms).
        if (audioContext && audioContext->initial_padding > 0) {
            audioLead = av_rescale(audioContext->initial_padding, 10000000, audioContext->sample_rate);
        }
    }
    if (!mux.Start(options.metadata, options.chapters, options.end100ns)) return Fail(mux.Error());

    // The packets that waited go first: the muxer puts them in time order with the rest.
    for (const PendingPacket& packet : pendingPackets) {
        if (failed || !AddTrackPacket(packet)) break;
    }
    pendingPackets.clear();
    // Feed what waited, in time order.
    while (!failed && (!pendingVideo.empty() || !pendingAudio.empty())) {
        const bool takeVideo =
            !pendingVideo.empty() &&
            (pendingAudio.empty() || pendingVideo.front().time <= pendingAudio.front().time);
        if (takeVideo) {
            const PendingVideo& v = pendingVideo.front();
            if (withVideo) FeedVideo(v.width, v.height, v.time, v.picture.data());
            pendingVideo.pop_front();
        } else {
            const PendingAudio& a = pendingAudio.front();
            if (withAudio) {
                FeedAudio(a.channels, a.sampleRate, a.time, a.samples.data(), static_cast<int>(a.samples.size()));
            }
            pendingAudio.pop_front();
        }
    }
    wantVideo = withVideo;
    wantAudio = withAudio;
    if (withAudio && !failed) StartLane();
    return !failed;
}

bool EncoderJob::State::OpenVideo(int inputWidth, int inputHeight, int64_t period100ns)
{
    const EncoderOptions& o = options;
    if (o.frameRate > 0) {
        frameRate = RateFor(o.frameRate);
    } else if (period100ns > 0) {
        frameRate = RateFor(1e7 / static_cast<double>(period100ns));
    } else {
        frameRate = {25, 1};
    }
    if (videoEncoder->supported_framerates) {
        // Codecs with a fixed list of rates (MPEG-1/2) take the nearest one.
        const int best = av_find_nearest_q_idx(frameRate, videoEncoder->supported_framerates);
        frameRate = videoEncoder->supported_framerates[best];
    }
    const int pictureWidth = o.width > 0 ? o.width : inputWidth;
    const int pictureHeight = o.height > 0 ? o.height : inputHeight;
    videoContext = avcodec_alloc_context3(videoEncoder);
    if (!videoContext) return Fail("out of memory");
    AVCodecContext* c = videoContext;
    c->width = pictureWidth + o.padLeft + o.padRight;
    c->height = pictureHeight + o.padTop + o.padBottom;
    c->time_base = av_inv_q(frameRate);
    c->framerate = frameRate;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (videoEncoder->pix_fmts) {
        bool has420 = false;
        for (const AVPixelFormat* p = videoEncoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
            has420 = has420 || *p == AV_PIX_FMT_YUV420P;
        }
        if (!has420) c->pix_fmt = videoEncoder->pix_fmts[0];
    }
    if (o.videoBitrate > 0) c->bit_rate = o.videoBitrate;
    c->gop_size = std::max(12, static_cast<int>(std::lround(av_q2d(frameRate) * 5)));
    c->sample_aspect_ratio =
        o.aspect > 0 ? av_d2q(o.aspect * c->height / c->width, 1000) : AVRational{1, 1};
    c->thread_count = 0;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (o.quality > 0) {
        c->rc_max_rate = o.maxVideoBitrate;
        c->rc_buffer_size = static_cast<int>(std::min<int64_t>(INT_MAX, 2 * o.maxVideoBitrate));
    }
    if (videoEncoder->id == AV_CODEC_ID_H264 && o.quality > 0) {
        // Constant quality is for today's phones, tablets and TVs: High profile, level 3.1.
        av_opt_set(c->priv_data, "preset", kQualityPreset, 0);
        av_opt_set_double(c->priv_data, "crf", o.quality, 0);
        av_opt_set(c->priv_data, "profile", "high", 0);
        c->level = 31;
    } else if (videoEncoder->id == AV_CODEC_ID_HEVC) {
        av_opt_set(c->priv_data, "preset", kQualityPreset, 0);
        if (o.quality > 0) av_opt_set_double(c->priv_data, "crf", o.quality, 0);
        // x265 writes its own report to standard error; its failures reach us as results.
        av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
        // Apple's players take HEVC in MP4 only under this tag.
        c->codec_tag = MKTAG('h', 'v', 'c', '1');
    } else if (videoEncoder->id == AV_CODEC_ID_H264) {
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
    const int result = avcodec_open2(c, videoEncoder, &encoderOptions);
    av_dict_free(&encoderOptions);
    if (result < 0) {
        return Fail(std::string("cannot open the video encoder ") + videoEncoder->name + " for " +
                    std::to_string(c->width) + "x" + std::to_string(c->height) + " at " +
                    std::to_string(av_q2d(frameRate)) + " fps: " + AvError(result));
    }
    videoStream = avformat_new_stream(output, nullptr);
    if (!videoStream) return Fail("out of memory");
    avcodec_parameters_from_context(videoStream->codecpar, c);
    videoStream->time_base = c->time_base;
    videoStream->avg_frame_rate = frameRate;
    videoStream->sample_aspect_ratio = c->sample_aspect_ratio;
    if (std::strcmp(output->oformat->name, "avi") == 0 && videoEncoder->id == AV_CODEC_ID_MPEG4) {
        videoStream->codecpar->codec_tag = MKTAG('X', 'V', 'I', 'D');
    }
    return BuildVideoGraph(inputWidth, inputHeight);
}

bool EncoderJob::State::OpenAudio(int inputChannels, int inputRate)
{
    const EncoderOptions& o = options;
    audioStream = avformat_new_stream(output, nullptr);
    if (!audioStream) return Fail("out of memory");
    if (amrAudio) {
        if (o.sampleRate > 0 && o.sampleRate != kAmrRate) {
            return Fail("AMR-NB audio is 8000 Hz, not " + std::to_string(o.sampleRate));
        }
        amr = Encoder_Interface_init(0);
        if (!amr) return Fail("cannot open the AMR-NB encoder");
        AVCodecParameters* p = audioStream->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_AMR_NB;
        p->sample_rate = kAmrRate;
        av_channel_layout_default(&p->ch_layout, 1);
        p->frame_size = kAmrFrameSamples;
        p->bit_rate = o.audioBitrate > 0 ? o.audioBitrate : 12200;
        audioStream->time_base = {1, kAmrRate};
        return BuildAudioGraph(inputChannels, inputRate);
    }
    audioContext = avcodec_alloc_context3(audioEncoder);
    if (!audioContext) return Fail("out of memory");
    AVCodecContext* c = audioContext;
    // The source's rate, up to the 48 kHz every device of these families plays (a DVD's LPCM
    // may be 96 kHz).
    const int sourceRate = std::min(inputRate, kHighestDeviceRate);
    c->sample_rate = o.sampleRate > 0 ? o.sampleRate : sourceRate;
    if (audioEncoder->supported_samplerates && o.sampleRate <= 0) {
        // Follow the source where the codec allows it, else take its nearest rate.
        int best = audioEncoder->supported_samplerates[0];
        for (const int* r = audioEncoder->supported_samplerates; *r; ++r) {
            if (std::abs(*r - sourceRate) < std::abs(best - sourceRate)) best = *r;
        }
        c->sample_rate = best;
    }
    av_channel_layout_default(&c->ch_layout, o.channels > 0 ? o.channels : std::min(inputChannels, 2));
    c->sample_fmt = audioEncoder->sample_fmts ? audioEncoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (o.audioBitrate > 0) c->bit_rate = o.audioBitrate;
    c->time_base = {1, c->sample_rate};
    if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(c, audioEncoder, nullptr);
    if (result < 0) {
        return Fail(std::string("cannot open the audio encoder ") + audioEncoder->name + " for " +
                    std::to_string(c->ch_layout.nb_channels) + " channels at " +
                    std::to_string(c->sample_rate) + " Hz: " + AvError(result));
    }
    avcodec_parameters_from_context(audioStream->codecpar, c);
    audioStream->time_base = c->time_base;
    return BuildAudioGraph(inputChannels, inputRate);
}

bool EncoderJob::State::BuildVideoGraph(int width, int height)
{
    const EncoderOptions& o = options;
    avfilter_graph_free(&videoGraph.graph);
    videoGraph.graph = avfilter_graph_alloc();
    if (!videoGraph.graph) return Fail("out of memory");
    videoGraph.graph->nb_threads = 1;
    char args[256];
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", width, height,
                  AV_PIX_FMT_YUV420P, kTime100ns.num, kTime100ns.den);
    AVFilterContext* sink = nullptr;
    if (avfilter_graph_create_filter(&videoGraph.source, avfilter_get_by_name("buffer"), "in", args,
                                     nullptr, videoGraph.graph) < 0 ||
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                     nullptr, videoGraph.graph) < 0) {
        return Fail("cannot set up the picture filters");
    }
    videoGraph.sink = sink;

    // Crops are in output pixels of a picture scaled so that, once cropped, W x H remains.
    std::string chain;
    const int w = videoContext->width - o.padLeft - o.padRight;
    const int h = videoContext->height - o.padTop - o.padBottom;
    const int scaledWidth = w + o.cropLeft + o.cropRight;
    const int scaledHeight = h + o.cropTop + o.cropBottom;
    char step[256];
    videoGraph.scalesFirst = scaledWidth != width || scaledHeight != height;
    if (videoGraph.scalesFirst) {
        std::snprintf(step, sizeof step, "scale=w=%d:h=%d:flags=%s,", scaledWidth, scaledHeight,
                      ScaleFilterFlagsFor(width, height, scaledWidth, scaledHeight));
        chain += step;
    }
    if (scaledWidth != w || scaledHeight != h) {
        std::snprintf(step, sizeof step, "crop=w=%d:h=%d:x=%d:y=%d,", w, h, o.cropLeft, o.cropTop);
        chain += step;
    }
    if (videoContext->width != w || videoContext->height != h) {
        std::snprintf(step, sizeof step, "pad=w=%d:h=%d:x=%d:y=%d:color=0x%06X,",
                      videoContext->width, videoContext->height, o.padLeft, o.padTop, o.padColor);
        chain += step;
    }
    std::snprintf(step, sizeof step, "setsar=sar=%d/%d,fps=fps=%d/%d:round=near,format=pix_fmts=%s",
                  videoContext->sample_aspect_ratio.num, videoContext->sample_aspect_ratio.den,
                  frameRate.num, frameRate.den, av_get_pix_fmt_name(videoContext->pix_fmt));
    chain += step;

    if (const int result = LinkChain(videoGraph, chain); result < 0) {
        return Fail("cannot set up the picture filters \"" + chain + "\": " + AvError(result));
    }
    graphWidth = width;
    graphHeight = height;
    av_buffer_pool_uninit(&picturePool);  // its buffers are for another size
    return true;
}

bool EncoderJob::State::BuildAudioGraph(int channels, int rate)
{
    avfilter_graph_free(&audioGraph.graph);
    audioGraph.graph = avfilter_graph_alloc();
    if (!audioGraph.graph) return Fail("out of memory");
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    char args[256];
    std::snprintf(args, sizeof args, "sample_rate=%d:sample_fmt=s16:channel_layout=%s:time_base=1/%d",
                  rate, layoutName, rate);
    AVFilterContext* sink = nullptr;
    if (avfilter_graph_create_filter(&audioGraph.source, avfilter_get_by_name("abuffer"), "in",
                                     args, nullptr, audioGraph.graph) < 0 ||
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                     nullptr, audioGraph.graph) < 0) {
        return Fail("cannot set up the audio filters");
    }
    audioGraph.sink = sink;

    int outRate = kAmrRate;
    int outChannels = 1;
    AVSampleFormat outSampleFormat = AV_SAMPLE_FMT_S16;
    encoderFrameSamples = kAmrFrameSamples;
    if (audioContext) {
        outRate = audioContext->sample_rate;
        outChannels = audioContext->ch_layout.nb_channels;
        outSampleFormat = audioContext->sample_fmt;
        encoderFrameSamples = (audioContext->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ||
                                      audioContext->frame_size <= 0
                                  ? 1024
                                  : audioContext->frame_size;
    }
    const char* outFormat = av_get_sample_fmt_name(outSampleFormat);
    if (!fifo) {
        fifo = av_audio_fifo_alloc(outSampleFormat, outChannels, encoderFrameSamples * 4);
        if (!fifo) return Fail("out of memory");
    }
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels);
    char outLayoutName[64] = {};
    av_channel_layout_describe(&outLayout, outLayoutName, sizeof outLayoutName);
    std::string chain;
    char step[256];
    if (options.volume != 256) {
        std::snprintf(step, sizeof step, "volume=volume=%d/256:precision=fixed,", options.volume);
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
                  outRate, static_cast<long long>(filteredSamples), outFormat, outLayoutName, outRate);
    chain += step;

    if (const int result = LinkChain(audioGraph, chain); result < 0) {
        return Fail("cannot set up the audio filters \"" + chain + "\": " + AvError(result));
    }
    graphChannels = channels;
    graphRate = rate;
    return true;
}

bool EncoderJob::State::FeedVideo(int width, int height, int64_t time, const uint8_t* picture)
{
    if (!videoContext) return true;
    if (time < origin) return true;
    if (width != graphWidth || height != graphHeight) {
        // A picture size change mid-title: bring it to the first size, so the frame-rate
        // filter keeps its timeline and the output its size.
        resized.resize(static_cast<size_t>(graphWidth) * graphHeight * 3 / 2);
        if (!resizer.Scale(picture, width, height, resized.data(), graphWidth, graphHeight)) {
            return Fail("cannot resize a picture of " + std::to_string(width) + "x" + std::to_string(height));
        }
        picture = resized.data();
        width = graphWidth;
        height = graphHeight;
    }
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    const bool lend = videoGraph.scalesFirst;
    if (lend) {
        av_image_fill_arrays(frame->data, frame->linesize, picture, AV_PIX_FMT_YUV420P, width, height, 1);
    } else {
        // A later filter (the frame-rate one) may keep the picture: it is copied into a buffer
        // of the job's own.
        if (!picturePool) {
            const int bytes = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, kPictureAlign);
            picturePool = bytes > 0 ? av_buffer_pool_init(static_cast<size_t>(bytes), nullptr) : nullptr;
        }
        frame->buf[0] = picturePool ? av_buffer_pool_get(picturePool) : nullptr;
        if (!frame->buf[0]) return Fail("out of memory");
        av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, AV_PIX_FMT_YUV420P, width, height,
                             kPictureAlign);
        uint8_t* source[4];
        int sourceLines[4];
        av_image_fill_arrays(source, sourceLines, picture, AV_PIX_FMT_YUV420P, width, height, 1);
        av_image_copy(frame->data, frame->linesize, const_cast<const uint8_t**>(source), sourceLines,
                      AV_PIX_FMT_YUV420P, width, height);
    }
    frame->pts = time - origin + kTieToLater100ns;
    // Opened on its first picture, the job learns the pictures' step from the next one: the
    // end of the last picture depends on it.
    if (sourcePeriod100ns == 0 && lastVideoPts != AV_NOPTS_VALUE && frame->pts - lastVideoPts >= kShortestPeriod100ns) {
        sourcePeriod100ns = frame->pts - lastVideoPts;
    }
    lastVideoPts = frame->pts;
    // When the pictures are scaled first, the scaler reads the caller's picture during this call
    // and lets it go: it is lent instead of copied.
    std::atomic<bool> returned{false};
    if (lend) {
        frame->buf[0] = av_buffer_create(const_cast<uint8_t*>(picture), width * height * 3 / 2,
                                         [](void* opaque, uint8_t*) { static_cast<std::atomic<bool>*>(opaque)->store(true); },
                                         &returned, AV_BUFFER_FLAG_READONLY);
        if (!frame->buf[0]) return Fail("out of memory");
    }
    int result = av_buffersrc_add_frame_flags(videoGraph.source, frame, lend ? AV_BUFFERSRC_FLAG_PUSH : 0);
    if (result < 0) return Fail("picture filter failed: " + AvError(result));
    const bool pulled = Pull(kVideo);
    if (lend && !returned) {
        // The graph kept the caller's picture after all: let go of the graph (and the picture
        // with it) now, while the caller's memory is still there, and stop.
        avfilter_graph_free(&videoGraph.graph);
        return Fail("the picture filters kept a picture they were lent");
    }
    return pulled;
}

bool EncoderJob::State::FeedAudio(int channels, int sampleRate, int64_t time, const uint8_t* samples,
                                  int size)
{
    if (!audioContext && !amr) return true;
    if (channels != graphChannels || sampleRate != graphRate) {
        if (!Drain(kAudio) || !BuildAudioGraph(channels, sampleRate)) return false;
    }
    const int count = size / (2 * channels);
    av_frame_unref(audioFrame);
    audioFrame->format = AV_SAMPLE_FMT_S16;
    audioFrame->sample_rate = sampleRate;
    av_channel_layout_default(&audioFrame->ch_layout, channels);
    audioFrame->nb_samples = count;
    if (av_frame_get_buffer(audioFrame, 0) < 0) return Fail("out of memory");
    std::memcpy(audioFrame->data[0], samples, static_cast<size_t>(count) * 2 * channels);
    audioFrame->pts = av_rescale_q(time - origin - audioLead, kTime100ns, {1, sampleRate});
    int result = av_buffersrc_add_frame_flags(audioGraph.source, audioFrame, 0);
    if (result < 0) return Fail("audio filter failed: " + AvError(result));
    return Pull(kAudio);
}

bool EncoderJob::State::Pull(StreamKind kind)
{
    FilterGraph& graph = kind == kVideo ? videoGraph : audioGraph;
    AVFrame* filtered = av_frame_alloc();
    if (!filtered) return Fail("out of memory");
    while (!failed && av_buffersink_get_frame(graph.sink, filtered) >= 0) {
        bool ok = false;
        if (kind == kVideo) {
            filtered->pict_type = AV_PICTURE_TYPE_NONE;
            ok = Encode(videoContext, videoStream, filtered);
        } else {
            ok = QueueAudio(filtered);
        }
        av_frame_unref(filtered);
        if (!ok) break;
    }
    av_frame_free(&filtered);
    return !failed;
}

bool EncoderJob::State::Drain(StreamKind kind)
{
    FilterGraph& graph = kind == kVideo ? videoGraph : audioGraph;
    if (!graph.graph) return true;
    // The pictures' end is where the last one ends, not where it starts: the frame-rate filter
    // would otherwise leave the last picture out.
    int64_t end = AV_NOPTS_VALUE;
    if (kind == kVideo && lastVideoPts != AV_NOPTS_VALUE) {
        // A single picture has no step: it lasts one output frame.
        end = lastVideoPts + (sourcePeriod100ns > 0 ? sourcePeriod100ns : av_rescale_q(1, av_inv_q(frameRate), kTime100ns));
    }
    const int result = end != AV_NOPTS_VALUE ? av_buffersrc_close(graph.source, end, 0)
                                             : av_buffersrc_add_frame_flags(graph.source, nullptr, 0);
    if (result < 0) {
        return Fail("filter flush failed: " + AvError(result));
    }
    return Pull(kind);
}

bool EncoderJob::State::QueueAudio(const AVFrame* samples)
{
    filteredSamples += samples->nb_samples;
    if (av_audio_fifo_write(fifo, reinterpret_cast<void**>(const_cast<uint8_t**>(samples->extended_data)),
                            samples->nb_samples) < samples->nb_samples) {
        return Fail("out of memory");
    }
    return EncodeQueuedAudio(false);
}

// Hands whole frames to the encoder; at the end also the rest, padded with silence where the
// codec takes only whole frames.
bool EncoderJob::State::EncodeQueuedAudio(bool final)
{
    const int channels = audioContext ? audioContext->ch_layout.nb_channels : 1;
    const AVSampleFormat format = audioContext ? audioContext->sample_fmt : AV_SAMPLE_FMT_S16;
    const bool shortLastFrame =
        audioContext && (audioContext->codec->capabilities &
                         (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
    while (av_audio_fifo_size(fifo) >= encoderFrameSamples || (final && av_audio_fifo_size(fifo) > 0)) {
        const int available = std::min(av_audio_fifo_size(fifo), encoderFrameSamples);
        AVFrame* chunk = av_frame_alloc();
        if (!chunk) return Fail("out of memory");
        chunk->format = format;
        av_channel_layout_default(&chunk->ch_layout, channels);
        chunk->sample_rate = audioContext ? audioContext->sample_rate : kAmrRate;
        chunk->nb_samples = available < encoderFrameSamples && !shortLastFrame ? encoderFrameSamples
                                                                                : available;
        bool ok = av_frame_get_buffer(chunk, 0) >= 0;
        if (ok) {
            av_samples_set_silence(chunk->extended_data, 0, chunk->nb_samples, channels, format);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->extended_data), available);
            chunk->pts = encodedSamples;
            encodedSamples += chunk->nb_samples;
            ok = amr ? EncodeAmr(chunk) : Encode(audioContext, audioStream, chunk);
        } else {
            Fail("out of memory");
        }
        av_frame_free(&chunk);
        if (!ok) return false;
    }
    return true;
}

bool EncoderJob::State::EncodeAmr(const AVFrame* samples)
{
    unsigned char coded[64];
    const int bytes = Encoder_Interface_Encode(amr, AmrModeFor(options.audioBitrate),
                                               reinterpret_cast<const int16_t*>(samples->data[0]),
                                               coded, 0);
    if (bytes <= 0) return Fail("AMR-NB encoding failed");
    av_packet_unref(audioPacket);
    if (av_new_packet(audioPacket, bytes) < 0) return Fail("out of memory");
    std::memcpy(audioPacket->data, coded, static_cast<size_t>(bytes));
    audioPacket->pts = audioPacket->dts = samples->pts;
    audioPacket->duration = kAmrFrameSamples;
    audioPacket->stream_index = audioStream->index;
    av_packet_rescale_ts(audioPacket, {1, kAmrRate}, audioStream->time_base);
    return Write(audioPacket);
}

bool EncoderJob::State::Encode(AVCodecContext* context, AVStream* stream, const AVFrame* input)
{
    AVPacket* packet = context == audioContext ? audioPacket : this->packet;
    int result = avcodec_send_frame(context, input);
    if (result < 0 && result != AVERROR_EOF) {
        return Fail(std::string(context->codec->name) + " encoding failed: " + AvError(result));
    }
    for (;;) {
        result = avcodec_receive_packet(context, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            return Fail(std::string(context->codec->name) + " encoding failed: " + AvError(result));
        }
        packet->stream_index = stream->index;
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        if (!Write(packet)) return false;
    }
}

bool EncoderJob::State::Write(AVPacket* pkt)
{
    return mux.Write(pkt) || Fail(mux.Error());
}

void EncoderJob::State::Describe(AVStream* stream, const std::string& language, const std::string& title) const
{
    if (!language.empty()) av_dict_set(&stream->metadata, "language", language.c_str(), 0);
    if (!title.empty()) av_dict_set(&stream->metadata, "title", title.c_str(), 0);
}

bool EncoderJob::State::AddTrackPacket(const PendingPacket& packet)
{
    TrackWriter& writer = *trackWriters[static_cast<size_t>(packet.track)];
    if (writer.Add(packet.time, packet.unitOffset, packet.data.data(), static_cast<int32_t>(packet.data.size()))) return true;
    return failed ? false : Fail(writer.Error());
}

// A track's packet, timed on the source's timeline: placed from the file's start, left out when
// it starts before it.
bool EncoderJob::State::WriteTrackPacket(size_t track, AVPacket* pkt)
{
    if (pkt->pts == AV_NOPTS_VALUE || pkt->pts < origin) return true;
    pkt->pts -= origin;
    pkt->dts = pkt->pts;
    pkt->stream_index = trackStreams[track]->index;
    av_packet_rescale_ts(pkt, kTime100ns, trackStreams[track]->time_base);
    return Write(pkt);
}

bool EncoderJob::State::Finish()
{
    if (!failed && !opened) {
        if (pendingVideo.empty() && pendingAudio.empty()) {
            return Fail("nothing was encoded: no pictures or sound arrived");
        }
        Open();
    }
    StopLane();
    if (!failed && opened) {
        if (videoContext) {
            Drain(kVideo);
            if (!failed) Encode(videoContext, videoStream, nullptr);
        }
        if (!failed && (audioContext || amr)) {
            Drain(kAudio);
            if (!failed) EncodeQueuedAudio(true);
            if (!failed && audioContext) Encode(audioContext, audioStream, nullptr);
        }
        for (size_t t = 0; t < trackWriters.size() && !failed; ++t) {
            if (!trackWriters[t]->Finish()) Fail(trackWriters[t]->Error());
        }
        if (!failed && !mux.Finish()) Fail(mux.Error());
    }
    // A failed job leaves nothing half-written behind.
    if (failed) mux.Abandon();
    const bool ok = !failed;
    Release();
    return ok;
}

EncoderJob::EncoderJob() = default;

EncoderJob::~EncoderJob()
{
    std::lock_guard lock(mutex_);
    if (state_ && state_->running) state_->Finish();
}

bool EncoderJob::Start(const EncoderOptions& options)
{
    std::lock_guard lock(mutex_);
    if (state_ && state_->running) {
        state_->Finish();
    }
    RouteFFmpegLog();
    AvoidSlowGathers();  // before its picture filters make their scaler
    state_ = std::make_unique<State>();
    state_->options = options;
    if (lcEncoder().isInfoEnabled()) {
        QStringList vector;
        for (const std::string& element : FormatEncoderOptions(options)) vector << QString::fromStdString(element);
        qCInfo(lcEncoder).noquote() << "encoding:" << vector.join(' ');
    }
    if (const std::string why = CheckEncoderOptions(options); !why.empty()) return state_->Fail(why);
    if (!state_->ChooseCodecs()) return false;
    state_->running = true;
    return true;
}

void EncoderJob::PictureSize(int& width, int& height) const
{
    std::lock_guard lock(mutex_);
    const State* s = state_.get();
    width = height = 0;
    if (!s || !s->running || !s->wantVideo || s->options.width <= 0 || s->options.height <= 0) return;
    // As the picture filters work it out: the output size less the pads, plus the crops.
    width = s->options.width + s->options.cropLeft + s->options.cropRight;
    height = s->options.height + s->options.cropTop + s->options.cropBottom;
}

bool EncoderJob::AddVideo(int width, int height, int64_t time100ns, const uint8_t* picture, int size)
{
    std::lock_guard lock(mutex_);
    State* s = state_.get();
    if (!s || !s->running || s->failed) return false;
    if (!s->wantVideo) return true;
    if (width <= 0 || height <= 0 || width % 2 || height % 2 || width > 8192 || height > 8192 ||
        !picture || static_cast<int64_t>(size) < static_cast<int64_t>(width) * height * 3 / 2) {
        return s->Fail("bad picture: " + std::to_string(width) + "x" + std::to_string(height) +
                       ", " + std::to_string(size) + " bytes");
    }
    if (s->opened) return s->FeedVideo(width, height, time100ns, picture);
    s->pendingVideo.push_back({width, height, time100ns,
                               std::vector<uint8_t>(picture, picture + static_cast<size_t>(width) * height * 3 / 2)});
    return s->ReadyToOpen() ? s->Open() : true;
}

bool EncoderJob::AddAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t* data, int size)
{
    std::lock_guard lock(mutex_);
    State* s = state_.get();
    if (!s || !s->running || s->failed) return false;
    if (!s->wantAudio) return true;
    if (channels <= 0 || channels > 8 || sampleRate < 1000 || sampleRate > 192000 || !data ||
        size < 0 || size % (2 * channels) != 0) {
        return s->Fail("bad audio block: " + std::to_string(channels) + " channels at " +
                       std::to_string(sampleRate) + " Hz, " + std::to_string(size) + " bytes");
    }
    if (size == 0) return true;
    if (s->opened) {
        if (!s->lane.thread.joinable()) return true;  // the file was opened without sound
        return s->PushToLane({channels, sampleRate, time100ns, std::vector<uint8_t>(data, data + size)});
    }
    s->pendingAudio.push_back({channels, sampleRate, time100ns, std::vector<uint8_t>(data, data + size)});
    return s->ReadyToOpen() ? s->Open() : true;
}

bool EncoderJob::AddPacket(int track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int size)
{
    std::lock_guard lock(mutex_);
    State* s = state_.get();
    if (!s || !s->running || s->failed) return false;
    if (track < 0 || static_cast<size_t>(track) >= s->trackWriters.size() || !data || size < 0) {
        return s->Fail("a packet of track " + std::to_string(track) + ", which the job does not write");
    }
    if (!s->opened) {
        s->pendingPackets.push_back({track, time100ns, unitOffset, std::vector<uint8_t>(data, data + size)});
        return true;
    }
    TrackWriter& writer = *s->trackWriters[static_cast<size_t>(track)];
    return writer.Add(time100ns, unitOffset, data, size) || (s->failed ? false : s->Fail(writer.Error()));
}

bool EncoderJob::Stop()
{
    std::lock_guard lock(mutex_);
    State* s = state_.get();
    if (!s || !s->running) return false;
    s->running = false;
    return s->Finish();
}

bool EncoderJob::Running() const
{
    std::lock_guard lock(mutex_);
    return state_ && state_->running;
}

std::string EncoderJob::Error() const
{
    std::lock_guard lock(mutex_);
    return state_ ? state_->Error() : std::string();
}

}  // namespace quarn
