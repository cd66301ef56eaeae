#include "media/encoder/EncoderJob.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/ThreadName.h"
#include "media/encoder/AudioEncoder.h"
#include "media/encoder/ContainerTable.h"
#include "media/encoder/Muxer.h"
#include "media/encoder/PictureScaler.h"
#include "media/encoder/TrackWriter.h"
#include "media/encoder/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quarn {

namespace {

constexpr AVRational kTime100ns = {1, 10000000};
// How long to wait for the other stream before opening the output without it.
constexpr int64_t kVideoOnlyAfter100ns = 2 * 10000000LL;
constexpr int64_t kAudioOnlyAfter100ns = 10 * 10000000LL;
// A field of 60 Hz video: no picture period is shorter.
constexpr int64_t kShortestPeriod100ns = 166833;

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

// The job: what it was asked, the codecs chosen, what waits for the file to open, and the
// writers of its streams (one video encoder, one audio encoder, a track writer a track kept from
// the disc's packets) over one muxer.
struct EncoderJob::State {
    EncoderOptions options;
    std::string error;            // guarded by errorMutex
    std::mutex errorMutex;
    bool running = false;
    std::atomic<bool> failed{false};
    bool opened = false;

    const AVOutputFormat* muxer = nullptr;
    const AVCodec* videoCodec = nullptr;
    const AVCodec* audioCodec = nullptr;
    bool amrAudio = false;
    bool wantVideo = false;
    bool wantAudio = false;
    bool tracksOnly = false;  // a copy: every stream written from the disc's packets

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

    Muxer mux;                         // the file: header, interleaving, trailer
    std::unique_ptr<VideoEncoder> video;
    std::unique_ptr<AudioEncoder> audio;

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
                if (!failed) FeedAudio(block);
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
        video.reset();
        audio.reset();
    }

    bool FeedVideo(const PendingVideo& picture)
    {
        return video->Feed(picture.width, picture.height, picture.time, picture.picture.data()) ||
               Fail(video->Error());
    }
    bool FeedVideo(int width, int height, int64_t time, const uint8_t* picture)
    {
        return video->Feed(width, height, time, picture) || Fail(video->Error());
    }
    bool FeedAudio(const PendingAudio& block)
    {
        return audio->Feed(block.channels, block.sampleRate, block.time, block.samples.data(),
                           static_cast<int>(block.samples.size())) ||
               Fail(audio->Error());
    }

    bool ChooseCodecs();
    bool Open();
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
            videoCodec = avcodec_find_encoder_by_name(name.c_str());
            if (!videoCodec || videoCodec->type != AVMEDIA_TYPE_VIDEO) {
                return Fail("video encoder \"" + o.videoCodec + "\" is not available");
            }
        } else if (muxer->video_codec != AV_CODEC_ID_NONE) {
            videoCodec = avcodec_find_encoder(muxer->video_codec);
        }
    }
    if (o.audio) {
        const std::string name = EncoderNameFor(o.audioCodec);
        if (name == "libopencore_amrnb" ||
            (o.audioCodec.empty() && muxer->audio_codec == AV_CODEC_ID_AMR_NB)) {
            amrAudio = true;
        } else if (!o.audioCodec.empty()) {
            audioCodec = avcodec_find_encoder_by_name(name.c_str());
            if (!audioCodec || audioCodec->type != AVMEDIA_TYPE_AUDIO) {
                return Fail("audio encoder \"" + o.audioCodec + "\" is not available");
            }
        } else if (muxer->audio_codec != AV_CODEC_ID_NONE) {
            audioCodec = avcodec_find_encoder(muxer->audio_codec);
        }
    }
    for (size_t t = 0; t < o.tracks.size(); ++t) {
        std::string why;
        auto writer = TrackWriter::For(o.tracks[t], [this, t](AVPacket* pkt) { return WriteTrackPacket(t, pkt); }, why);
        if (!writer) return Fail(why);
        trackWriters.push_back(std::move(writer));
    }
    wantVideo = videoCodec != nullptr;
    wantAudio = audioCodec != nullptr || amrAudio;
    tracksOnly = !wantVideo && !wantAudio && !trackWriters.empty();
    if (!wantVideo && !wantAudio && !tracksOnly) {
        return Fail("nothing to encode: no video and no audio encoder for \"" + o.output + "\"");
    }
    const AVCodecID videoId = videoCodec ? videoCodec->id : AV_CODEC_ID_NONE;
    const AVCodecID audioId = amrAudio ? AV_CODEC_ID_AMR_NB
                                       : audioCodec ? audioCodec->id : AV_CODEC_ID_NONE;
    if ((videoId != AV_CODEC_ID_NONE &&
         avformat_query_codec(muxer, videoId, FF_COMPLIANCE_NORMAL) == 0) ||
        (audioId != AV_CODEC_ID_NONE &&
         avformat_query_codec(muxer, audioId, FF_COMPLIANCE_NORMAL) == 0)) {
        return Fail(std::string("the \"") + muxer->name + "\" format cannot hold " +
                    (videoCodec ? videoCodec->name : "") + " " +
                    (amrAudio ? "amr_nb" : audioCodec ? audioCodec->name : ""));
    }
    return true;
}

bool EncoderJob::State::ReadyToOpen() const
{
    if (tracksOnly) {
        // A copy: the picture's first timed packet starts the file (or two seconds of the rest,
        // when it has no picture).
        const PendingPacket* first = nullptr;
        for (const PendingPacket& p : pendingPackets) {
            if (p.time < 0) continue;
            if (options.tracks[static_cast<size_t>(p.track)].kind == EncoderTrack::kVideo) return true;
            if (!first) first = &p;
            else if (p.time - first->time >= kVideoOnlyAfter100ns) return true;
        }
        return false;
    }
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
    if (tracksOnly) {
        origin = -1;
        for (const PendingPacket& p : pendingPackets) {
            if (p.time < 0) continue;
            if (options.tracks[static_cast<size_t>(p.track)].kind == EncoderTrack::kVideo) {
                origin = p.time;
                break;
            }
            if (origin < 0) origin = p.time;
        }
        if (origin < 0) origin = 0;
    } else {
        origin = withVideo ? pendingVideo.front().time : pendingAudio.front().time;
    }

    if (!mux.Create(muxer, options.output)) return Fail(mux.Error());
    AVFormatContext* output = mux.Context();
    auto emit = [this](AVPacket* pkt) { return Write(pkt); };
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
        const PendingVideo& first = pendingVideo.front();
        video = std::make_unique<VideoEncoder>(options, videoCodec, emit);
        if (!video->Open(output, first.width, first.height, period, origin)) return Fail(video->Error());
    }
    if (withAudio) {
        const PendingAudio& first = pendingAudio.front();
        audio = std::make_unique<AudioEncoder>(options, amrAudio ? nullptr : audioCodec, emit);
        if (!audio->Open(output, first.channels, first.sampleRate)) return Fail(audio->Error());
        Describe(audio->Stream(), options.audioLanguage, options.audioTitle);
        if (!options.tracks.empty() && options.audioDefault) audio->Stream()->disposition |= AV_DISPOSITION_DEFAULT;
    }
    for (size_t t = 0; t < trackWriters.size(); ++t) {
        AVStream* stream = avformat_new_stream(output, nullptr);
        if (!stream) return Fail("out of memory");
        if (!trackWriters[t]->Describe(stream)) return Fail(trackWriters[t]->Error());
        trackStreams.push_back(stream);
    }
    // Beside several tracks a player is told which picture and sound to start with.
    if (video && !options.tracks.empty()) video->Stream()->disposition |= AV_DISPOSITION_DEFAULT;

    // Sound placed this much early: the sound encoder's priming, where the container cannot
    // say to skip it (AVI), so its sound still lines up with the pictures.
    int64_t audioLead = 0;
    // AVI has no start times: shifting every stream so the sound encoder's priming starts at 0
    // would hold the first picture for two frame periods.
    if (std::strcmp(muxer->name, "avi") == 0) {
        output->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
        // A player plays the priming as sound: the source's first moment of it is left out
        // instead, or all the sound would sit that much late (MP3: 1105 samples, 25 ms).
        if (audio) audioLead = audio->Priming100ns();
    }
    if (audio) audio->SetOrigin(origin + audioLead);
    if (!mux.Start(options.metadata, options.chapters, options.end100ns)) return Fail(mux.Error());

    // The packets that waited go first: the muxer puts them in time order with the rest.
    for (const PendingPacket& packet : pendingPackets) {
        if (failed || !AddTrackPacket(packet)) break;
    }
    pendingPackets.clear();
    // Feed what waited, in time order.
    while (!failed && (!pendingVideo.empty() || !pendingAudio.empty())) {
        const bool takeVideo =
            !pendingVideo.empty() && (pendingAudio.empty() || pendingVideo.front().time <= pendingAudio.front().time);
        if (takeVideo) {
            if (withVideo) FeedVideo(pendingVideo.front());
            pendingVideo.pop_front();
        } else {
            if (withAudio) FeedAudio(pendingAudio.front());
            pendingAudio.pop_front();
        }
    }
    wantVideo = withVideo;
    wantAudio = withAudio;
    if (withAudio && !failed) StartLane();
    return !failed;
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
    pkt->dts = pkt->dts == AV_NOPTS_VALUE ? pkt->pts : pkt->dts - origin;
    pkt->stream_index = trackStreams[track]->index;
    av_packet_rescale_ts(pkt, kTime100ns, trackStreams[track]->time_base);
    return Write(pkt);
}

bool EncoderJob::State::Finish()
{
    if (!failed && !opened) {
        if (pendingVideo.empty() && pendingAudio.empty() && (!tracksOnly || pendingPackets.empty())) {
            return Fail("nothing was encoded: no pictures or sound arrived");
        }
        Open();
    }
    StopLane();
    if (!failed && opened) {
        if (video && !video->Finish()) Fail(video->Error());
        if (!failed && audio && !audio->Finish()) Fail(audio->Error());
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
    if (s->opened) return !s->video || s->FeedVideo(width, height, time100ns, picture);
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
        return s->tracksOnly && s->ReadyToOpen() ? s->Open() : true;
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
