#pragma once

// Our DVD playback graph, the facade over its threads: a reader (DvdReader: libdvdnav's
// navigation and commands, the demuxer) fills a video and an audio queue; a video thread
// (VideoPipeline) and an audio thread (AudioPipeline) decode with FFmpeg, hand each picture and
// sound block to the data feed, wait on the playback clock until it is due, and present it.
// Events travel in the video queue with the pictures, so they are announced when the pictures
// they belong to are presented, and are kept in the graph's event queue until the core takes
// them. What the threads share is the graph's context (GraphContext).
//
// Threads: the interfaces' operations come from the GUI thread; navigator commands run on the
// reader thread and the caller waits for their result.
// Stream time: 100 ns units on a continuous, strictly increasing timeline that starts at 0.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "media/graph/AudioPipeline.h"
#include "media/graph/DvdInterfaces.h"
#include "media/graph/DvdPacketQueue.h"
#include "media/graph/DvdReader.h"
#include "media/graph/GraphContext.h"
#include "media/graph/IDataFeed.h"
#include "media/graph/IPacketFeed.h"
#include "media/graph/VideoPipeline.h"

namespace quarn {

class DvdGraph final : public IMediaControl,
                       public IMediaEventEx,
                       public IVideoWindow,
                       public IDvdControl2,
                       public IDvdInfo2,
                       public IVideoFrameStep,
                       public IMediaFilter,
                       public IBasicAudio {
public:
    // Opens the DVD at path (a disc device, a folder holding VIDEO_TS, the VIDEO_TS folder or
    // an ISO image). nullptr, with nothing left running, when it is not a readable DVD.
    // The graph starts with a reference count of references.
    static DvdGraph* Create(const std::string& path, uint32_t references);

    uint32_t AddRef() override;
    uint32_t Release() override;

    // The data feed (nullptr: none); the feed outlives its registration.
    void SetDataFeed(IDataFeed* feed);
    // The streams handed over as they are on the disc (nullptr: none); waits for a delivery in
    // progress, so a feed cleared is called no more.
    void SetPacketTap(IPacketFeed* feed, std::vector<TappedStream> streams);
    // Plays the title from a time to the frame (90 kHz from its start).
    HRESULT PlayAtTime90k(int64_t time90k) { return reader_.PlayAtTime(time90k); }
    // The disc's facts, read when the graph was made.
    const DvdDisc& Disc() const { return context_.disc; }
    // A conversion: the decoders run as fast as the feed takes their output (its queues are
    // the pacing), no sound is played and few pictures are shown.
    void SetConverting(bool converting);
    // A copy of the disc's streams (see GraphContext::copying): only the packet tap's streams
    // leave the graph.
    void SetCopying(bool copying) { context_.copying = copying; }
    // Holds every delivery back (a run about to start wants the range's first pictures).
    void HoldDelivery(bool hold);

    // Called with each graph as it is destroyed (one hook per process; nullptr: none).
    static void SetDestroyedHook(void (*hook)(DvdGraph*));

    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    // IMediaEventEx
    HRESULT GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs) override;
    HRESULT FreeEventParams(int32_t code, intptr_t param1, intptr_t param2) override;
    HRESULT SetNotifyWindow(QObject* window, int32_t eventType, intptr_t instance) override;
    // IVideoWindow
    HRESULT put_Owner(QObject* owner) override;
    HRESULT SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height) override;
    // IDvdControl2
    HRESULT SetOption(DVD_OPTION_FLAG flag, bool on) override;
    HRESULT SetDeinterlace(DVD_DEINTERLACE mode) override;
    HRESULT HoldStreams(int32_t audio, int32_t subpicture) override;
    HRESULT PlayTitle(uint32_t title, uint32_t flags, IDvdCmd** command) override;
    HRESULT PlayChapterInTitle(uint32_t title, uint32_t chapter, uint32_t flags, IDvdCmd** command) override;
    HRESULT PlayChapter(uint32_t chapter, uint32_t flags, IDvdCmd** command) override;
    HRESULT PlayAtTime(const DVD_HMSF_TIMECODE* time, uint32_t flags, IDvdCmd** command) override;
    HRESULT PlayNextChapter(uint32_t flags, IDvdCmd** command) override;
    HRESULT PlayPrevChapter(uint32_t flags, IDvdCmd** command) override;
    HRESULT PlayForwards(double speed, uint32_t flags, IDvdCmd** command) override;
    HRESULT PlayBackwards(double speed, uint32_t flags, IDvdCmd** command) override;
    HRESULT Pause(bool on) override;
    HRESULT StillOff() override;
    HRESULT ShowMenu(DVD_MENU_ID menu, uint32_t flags, IDvdCmd** command) override;
    HRESULT Resume(uint32_t flags, IDvdCmd** command) override;
    HRESULT SelectAudioStream(uint32_t stream, uint32_t flags, IDvdCmd** command) override;
    HRESULT SelectSubpictureStream(uint32_t stream, uint32_t flags, IDvdCmd** command) override;
    HRESULT SetSubpictureState(bool on, uint32_t flags, IDvdCmd** command) override;
    HRESULT SelectButton(uint32_t button) override;
    HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction) override;
    HRESULT ActivateButton() override;
    HRESULT SelectAtPosition(int32_t x, int32_t y) override;
    HRESULT ActivateAtPosition(int32_t x, int32_t y) override;
    HRESULT AcceptParentalLevelChange(bool accept) override;
    // IDvdInfo2
    HRESULT GetCurrentDomain(DVD_DOMAIN* domain) override;
    HRESULT GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location) override;
    HRESULT GetDVDVolumeInfo(uint32_t* volumes, uint32_t* volume, int32_t* side, uint32_t* titles) override;
    HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* time, uint32_t* timeCodeFlags) override;
    HRESULT GetNumberOfChapters(uint32_t title, uint32_t* chapters) override;
    HRESULT GetChapterStart(uint32_t title, uint32_t chapter, int64_t* start90k) override;
    HRESULT GetTitlePictureKinds(uint32_t title, bool* film, bool* video) override;
    HRESULT GetCurrentAudio(uint32_t* available, uint32_t* current) override;
    HRESULT GetCurrentSubpicture(uint32_t* available, uint32_t* current, int32_t* disabled) override;
    HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) override;
    HRESULT GetAudioAttributes(uint32_t stream, DVD_AudioAttributes* attributes) override;
    HRESULT GetSubpictureAttributes(uint32_t stream, DVD_SubpictureAttributes* attributes) override;
    HRESULT GetCurrentButton(uint32_t* available, uint32_t* current) override;
    HRESULT GetDVDDirectory(std::string* path) override;
    HRESULT GetReadDamage(DVD_READ_DAMAGE* damage) override;
    // IVideoFrameStep
    HRESULT Step(uint32_t frames, void* reserved) override;
    // IMediaFilter
    HRESULT SetSyncSource(CBaseReferenceClock* clock) override;
    // IBasicAudio
    HRESULT put_Volume(int32_t volume) override;
    HRESULT get_Volume(int32_t* volume) override;

private:
    DvdGraph(std::string path, uint32_t references);
    ~DvdGraph() override;

    // The streams in use: the navigator's choice as soon as it is made, else what is
    // presented. presentedMutex held.
    int CurrentAudio() const;
    int CurrentSubpicture() const;

    std::atomic<uint32_t> references_;
    const std::string path_;
    GraphContext context_;
    DvdPacketQueue videoQueue_{4 << 20, 90000};
    DvdPacketQueue audioQueue_{1 << 20, 90000};
    // Destroyed in reverse: the reader (and the navigator) first, then the video output, then
    // the sound device.
    AudioPipeline audio_{context_, audioQueue_};
    VideoPipeline video_{context_, videoQueue_};
    DvdReader reader_;
};

}  // namespace quarn
