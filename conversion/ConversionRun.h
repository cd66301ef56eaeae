#pragma once

// One conversion at a time: plays the chosen title through the playback graph as fast as the
// run takes its output, catches every decoded picture and audio block and every packet of the
// tracks kept as the disc holds them in a bounded queue a stream (RunStream), and feeds them in
// time order across the streams to the encoder or the ASF writer on a worker thread. Each
// stream's end travels through its queue behind its last item: a picture or sound past the
// range, or the graph leaving the title (for another, a menu or the stop). The run ends when the
// pictures and the sound have ended, when the user stops it, or when the encoder fails.
//
// Threads: StartConversion, StopConversion, UpdateProgress and the owner's calls run on the GUI
// thread; OnVideoFrame and OnAudioBlock (the run is the graph's data feed) on the graph's two
// delivery threads (one producer per queue); the worker is the only consumer, and reaches the
// GUI thread by queued calls only. The run reads only its job: settings changed while it runs
// change nothing of it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "conversion/ConversionJob.h"
#include "conversion/IConversionOwner.h"
#include "conversion/IOutputSink.h"
#include "conversion/MediaQueue.h"
#include "conversion/OutputPlan.h"
#include "conversion/RunStream.h"
#include "media/graph/DvdPicture.h"
#include "media/graph/DvdTypes.h"
#include "media/graph/IDataFeed.h"
#include "media/graph/IPacketFeed.h"
#include "conversion/TrackPlan.h"
#include "media/encoder/PictureScaler.h"

namespace quarn {

class CDisableScreenSave;
class CDvdMpcCore;
class IMediaLibrary;
class IPowerControl;

class ConversionRun : public QObject, public IDataFeed, public IPacketFeed {
    Q_DECLARE_TR_FUNCTIONS(ConversionRun)

public:
    ConversionRun(IConversionOwner& owner, IMediaLibrary& media, IPowerControl& power);
    ~ConversionRun() override;

    // The data feed: what the graph decodes while the run goes on.
    void OnVideoFrame(int32_t width, int32_t height, int64_t first, int64_t second, const DvdPicture& picture) override;
    SoundUse OnAudioBlock(int32_t channels, int32_t sampleRate, int32_t samples, int64_t time,
                          const uint8_t* data) override;
    void OnVideoEnd() override;
    void OnAudioEnd() override;
    // The packets of the streams written as the disc holds them (the reader thread).
    void OnStreamPacket(int track, const StreamPacket& packet) override;
    void OnStreamEnd(int track) override;

    // Why a run cannot start now, for the user; none when it can (a DVD open, a title playing,
    // not fast-forwarding, the output folder there or made). Without a DVD or while a run goes
    // on the refusal has no text. The window asks before its range dialog.
    std::optional<RunMessage> StartRefusal(const std::string& folder);
    // Starts a run of job on the title playing; the checks are made again. What kept it from
    // starting comes back for the owner to tell (a stream the disc refuses, a file that cannot
    // be named or an encoder that cannot start); none when it started. Without a DVD, the
    // owner's Open command runs instead.
    std::optional<RunMessage> StartConversion(const ConversionJob& job);
    // The running (or last) run's job and what it writes.
    const ConversionJob& Job() const { return job_; }
    const OutputPlan& Plan() const { return plan_; }
    // The running (or last) run's tracks.
    const TrackPlan& Tracks() const { return tracks_; }
    // The user's stop: ends the run, leaving a playable file, without a success message.
    void StopConversion();
    // From the owner's time notification while a run is active.
    void UpdateProgress();
    // Shows the progress of currentPosition in the view.
    void ShowProgress();
    // At every title change: the whole title is the default range.
    void ResetRange(uint32_t totalTime);

    void ComputeConversionRange();
    void ResetQueues();

    // The data items in the streams' queues.
    int32_t QueuedItems() const;

    // Elapsed share of the range, in percent (0 while the range is empty).
    double Percent() const;

    // The run's state.
    uint32_t rangeStartTime = 0, rangeEndTime = 0;  // HMSF timecodes
    int32_t conversionStart = 0;
    std::atomic<int32_t> conversionEnd{0};
    int32_t conversionDuration = 0;
    std::atomic<int32_t> currentPosition{0};
    std::atomic<int32_t> startTitle{0};
    std::atomic<int32_t> startDomain{0};
    std::atomic<int32_t> stopRequested{1};  // no queueing before the first run
    std::atomic<int32_t> workerStopped{1};
    std::atomic<int32_t> converting{0};

private:
    bool Accept(MediaQueue& queue, int64_t time);
    void WakeWorker();
    uint64_t Arrivals();
    void WaitForWork(uint64_t seen);
    void EndStream(RunStream& stream);
    RunStream& Pictures() { return *streams_[0]; }
    RunStream& Sound() { return *streams_[1]; }
    // The stream of one of the sink's tracks written from packets; null when there is none.
    RunStream* PacketStream(int track);
    // A picture's title time tells it is in a title while the graph's state still says none.
    bool PictureLeftStartTitle(int64_t titleTime90k) const;
    bool PictureInRange(int64_t time, int64_t titleTime90k);
    bool AudioInRange(int64_t time);
    void Worker();
    // Plans the job's tracks on the title playing; a refusal when they cannot be written.
    std::optional<RunMessage> PlanTheTracks();
    // The reader hands this run's packets over from now on, or no more.
    void StartTap();
    void EndTap();
    void FinishRun();
    void EndRun();
    void Report(RunOutcome outcome);
    RunMessage AbandonStart(const std::string& text);
    RunMessage Refusal(const std::string& text, uint32_t type);
    std::optional<RunMessage> ApplyChoice();
    DVD_READ_DAMAGE ReadDamage() const;
    // The range is to the frame (a range of chapters), not in whole seconds.
    bool Precise() const;
    int64_t TitleLength90k(const struct DvdStatus& status) const;
    std::string DamageText() const;

    IConversionOwner& owner_;
    IMediaLibrary& media_;
    IPowerControl& power_;
    ConversionJob job_;                        // GUI thread; the worker reads it while it runs
    OutputPlan plan_;                          // the same
    TrackPlan tracks_;                         // the same
    std::atomic<CDvdMpcCore*> core_{nullptr};  // the run's core, for the delivery threads
    std::unique_ptr<CDisableScreenSave> screenSave_;
    std::thread worker_;
    std::mutex workMutex_;  // guards arrivals_
    std::condition_variable workArrived_;
    uint64_t arrivals_ = 0;  // items pushed, ends, and stops: the worker sleeps until it changes
    // The pictures, the sound, then one stream a track written from the disc's packets (those
    // made anew for each run, before its tap is set).
    std::vector<std::unique_ptr<RunStream>> streams_;
    std::unique_ptr<IOutputSink> sink_;  // the encoder or the ASF writer, for this run
    bool expectAudio_ = true;        // the title has audio streams, and the sink encodes sound
    bool fromTitleStart_ = false;    // the run takes the whole title from its start (mode 2)
    std::string workerError_;        // written by the worker before workerStopped is set
    int64_t encodedItems_ = 0;       // the worker's; read after it has been joined
    // The range's end on the stream's timeline. The pictures decide it: the end time is known
    // once the first picture is (a range inside the title), or the title ends (to its end).
    int64_t rangeLength100ns_ = -1;                 // -1: to the title's end
    int64_t rangeStart90k_ = 0;                     // where the range starts in the title
    int64_t picturePeriod100ns_ = 333667;
    std::atomic<int64_t> rangeEnd100ns_{INT64_MAX};  // first picture + length
    std::atomic<int64_t> videoEnd100ns_{INT64_MAX};  // where the last accepted picture ends
    std::atomic<bool> rangeDone_{false};           // a picture past the range arrived
    // A whole title: the most of the timeline it may take (twice its length and half a minute:
    // stills may lengthen it), against damaged data that would run on without end.
    int64_t spanLimit100ns_ = -1;
    std::atomic<bool> overran_{false};             // the title's data ran past that
    std::atomic<bool> audioPassedEnd_{false};      // sound past the pictures' end arrived
    // A copy: every stream from the disc's packets, the picture's too (copyTrack_), nothing decoded.
    bool copying_ = false;
    int copyTrack_ = -1;
    std::atomic<int64_t> copyStart100ns_{-1};       // its first picture's time
    std::atomic<int64_t> copyStartTitle90k_{-1};    // and where that lies in the title
    std::atomic<int64_t> copyEnd100ns_{INT64_MAX};  // where its last group ends (the next one starts)
    std::atomic<bool> rangeKnown_{false};           // the range's length and place are worked out
    std::atomic<bool> copyEndPlaced_{false};        // the reader's: the copy's end is on the timeline
    // The sink's picture size, set before the run's first picture; the video thread scales to it.
    std::atomic<int32_t> pictureWidth_{0}, pictureHeight_{0};
    PictureScaler scaler_;  // the video thread's
    DVD_READ_DAMAGE damageAtStart_{0, 0, -1, 0, 0, 0};  // what the disc had not given before the run
};

}  // namespace quarn
