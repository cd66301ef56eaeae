#pragma once

// Our DVD playback graph: libdvdnav runs the disc's navigation on a reader thread, which
// demuxes the program stream into a video and an audio queue; a video thread and an audio
// thread decode with FFmpeg, hand each picture and sound block to the data callbacks, wait on
// the reference clock until it is due, and present it. Events travel in the video queue with
// the pictures, so they are announced when the pictures they belong to are presented, and are
// kept in the graph's event queue until the core takes them.
//
// Threads: the interfaces' operations come from the GUI thread; navigator commands run on the
// reader thread (every libdvdnav call is made there) and the caller waits for their result.
// Stream time: 100 ns units on a continuous, strictly increasing timeline that starts at 0.
//
// Source files: DvdGraph.cpp (interfaces, events, commands), DvdReader.cpp (the reader thread),
// DvdDecoders.cpp (the video and audio threads).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>


#include "media/graph/DvdDisc.h"
#include "media/graph/DvdInterfaces.h"
#include "media/graph/IDataFeed.h"
#include "media/graph/DvdPacketQueue.h"
#include "media/graph/DvdPicture.h"
#include "media/graph/DvdSubpictures.h"
#include "media/graph/GraphEvents.h"
#include "media/graph/MediaOutputs.h"
#include "media/graph/VideoEndTracker.h"

struct dvdnav_s;
struct dvd_reader_s;
struct dvd_file_s;
struct SwsContext;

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
    // A conversion: the decoders run as fast as the feed takes their output (its queues are
    // the pacing), no sound is played and few pictures are shown.
    void SetConverting(bool converting);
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
    HRESULT SetDeliveryHeight(int32_t height) override;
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

    // What the pictures on screen belong to, updated as they are presented.
    struct Presented {
        int domain = DVD_DOMAIN_Stop;
        int title = 0;
        int chapter = 0;
        int titleSet = 0;
        int audioStream = 0;        // logical
        int subpictureStream = 0;   // logical
        bool subpictureOn = false;
        int buttons = 0;
        int button = 0;
    };

    // Events
    void PostEvent(int32_t code, intptr_t param1, intptr_t param2);

    // Commands: run fn on the reader thread and wait for its result. A jump (Navigate) runs
    // only between blocks; other commands may also run while the reader waits for room.
    HRESULT Command(std::function<HRESULT(dvdnav_s*)> fn, bool jump = false);
    HRESULT Navigate(std::function<HRESULT(dvdnav_s*)> fn);  // a command that jumps: flushes
    // Reader thread. restart: the clock's stream starts again (a stop), and so do the times.
    void Flush(bool restart = false);
    void AfterJump(dvdnav_s* nav);  // reader thread: clears the old still, flushes
    HRESULT JumpInTitle(dvdnav_s* nav, int64_t target90k);  // reader thread
    bool JumpToTitleTime(dvdnav_s* nav, int title, int64_t time90k);  // reader thread
    void ScanBackwards();  // reader thread: one step when due
    int CurrentAudio() const;       // presentedMutex_ held
    int CurrentSubpicture() const;  // presentedMutex_ held

    // Reader thread (DvdReader.cpp)
    void ReaderLoop();
    bool RunCommands(bool betweenBlocks = true);
    bool JumpPending();
    void HandleBlock(int32_t event, uint8_t* block, int32_t length);
    void Demux(const uint8_t* pack, int32_t length);
    void OnNav(const uint8_t* pack);
    void OnCellChange();
    void ReportButtons();
    void SubpicturesChanged(int stream, bool on);
    void OnStill(int seconds);
    void OnWait();
    bool PushTo(DvdPacketQueue& queue, DvdItem& item);
    bool PushVideo(DvdItem item);
    bool PushEvent(int32_t code, intptr_t param1, intptr_t param2 = 0);
    void PushStreamEnds();  // the title read ends here, in both queues
    bool PushAudio(DvdItem item);
    bool SkipUnreadable(int errors);
    void GiveUpReading();
    // The title's reading stops here, as at a stop.
    void EndTitleHere();
    bool Interrupted() const;
    int CurrentDomain() const;  // reader thread
    const DvdTitleFacts* ReaderTitle() const;  // reader thread: the title being read, or null
    // Reader thread: the packets of the chosen audio stream are those of the declared format's
    // family with the stream's number, so two streams that share a number are never mixed.
    void ChooseAudio(int logical, int physical);
    // The navigator names the active audio stream by its packets' number: the logical stream
    // with that number, the one chosen last when two share it.
    int LogicalAudio(int physical) const;
    bool IsChosenAudio(int id) const;

    // Decoder threads (DvdDecoders.cpp)
    void VideoLoop();
    void AudioLoop();
    // Waits until the clock reaches the stream time (100 ns); false when a flush or stop
    // came first.
    bool WaitUntilDue(int64_t streamTime, uint64_t generation);
    bool HoldWhilePaused(uint64_t generation);
    void Announce(const DvdItem& marker);
    // Tells the feed that the title's pictures (video) or sound have all been delivered.
    void DeliverEnd(bool video, uint64_t generation);
    // Shows a picture in the owner's surface (video thread); few a second while converting.
    void Present(const DvdPicture& picture);
    // Owner coordinates to picture pixels (GUI thread).
    void ToPicture(int32_t& x, int32_t& y);
    void AnnounceTime(int64_t titleTime90k);

    std::atomic<uint32_t> references_;
    const std::string path_;
    DvdDisc disc_;

    GraphEvents events_;

    // Commands: guarded by commandMutex_
    std::mutex commandMutex_;
    struct PendingCommand {
        std::packaged_task<HRESULT(dvdnav_s*)> task;
        bool jump;
    };
    std::deque<PendingCommand> commands_;
    std::atomic<bool> commandPending_{false};

    // Playback state shared by the threads
    std::atomic<bool> stopThreads_{false};
    std::atomic<bool> running_{false};       // IMediaControl::Run and not stopped
    std::atomic<bool> dvdPaused_{false};     // IDvdControl2::Pause(true) or a finished step
    std::atomic<uint64_t> generation_{0};    // bumped by every flush
    // Held while a picture or a sound block is handed to the data feed, and by the flush while
    // it bumps generation_: once a flush is done, nothing from before it reaches the feed.
    std::mutex videoDeliveryMutex_;
    std::mutex audioDeliveryMutex_;
    std::atomic<double> rate_{1.0};
    std::atomic<int> stepsLeft_{0};
    std::atomic<bool> resetOnStop_{false};
    std::atomic<int> volume_{0};
    std::atomic<DVD_DEINTERLACE> deinterlace_{DVD_Deinterlace_Auto};
    std::atomic<int32_t> deliveryHeight_{0};
    std::mutex seekMutex_;  // guards seekTarget90k_ and seekGeneration_
    int64_t seekTarget90k_ = -1;    // title time before which pictures are not delivered
    int64_t audioSeekTarget90k_ = -1;  // and sound
    uint64_t seekGeneration_ = 0;   // the flush after which seekTarget90k_ applies
    std::atomic<double> backwards_{0};            // backward scanning speed, 0 when not
    std::chrono::steady_clock::time_point lastBackStep_{};  // reader thread
    std::atomic<int64_t> presentedTitleTime90k_{-1};  // of the latest presented picture
    int64_t lastAnnouncedSecond_ = -1;           // video thread only

    // The timeline starts this far in, so that nothing read is ever at a time of 0 or before:
    // sound may begin a little before the first picture, and the data feed takes a time of 0
    // for no time at all. The clock's base is set back as far, so nothing is due later for it.
    static constexpr int64_t kTimelineStart90k = 900000;
    int64_t StartBase(int64_t now) const;  // clockMutex_ held: the base for a stream that starts now

    std::mutex clockMutex_;  // guards clock_, clockUsers_, baseTime_, pausedAt_
    std::condition_variable clockChanged_;
    CBaseReferenceClock* clock_ = nullptr;
    int clockUsers_ = 0;  // threads between reading clock_ and their last call on it
    int64_t baseTime_ = 0;
    int64_t pausedAt_ = -1;

    std::atomic<IDataFeed*> feed_{nullptr};
    std::atomic<bool> converting_{false};
    std::atomic<bool> deliveryHeld_{false};

    std::mutex presentedMutex_;  // guards presented_
    Presented presented_;

    // Reader thread only
    dvdnav_s* nav_ = nullptr;
    bool stillActive_ = false;
    std::chrono::steady_clock::time_point stillSince_{};  // when the still began
    bool abandonBlock_ = false;      // a jump waits: push nothing more of this block
    bool atStop_ = false;            // the navigator reached its stop state
    int64_t offset90k_ = 0;          // added to raw PTS to reach the timeline
    int64_t lastVobuEnd90k_ = -1;    // raw end of the previous VOBU
    VideoEndTracker videoEnd_;       // where the pictures read since the last VOBU start end
    int64_t timelineEnd90k_ = kTimelineStart90k;  // end of what was demuxed so far, on the timeline
    bool tieNext_ = true;            // tie the next VOBU to the timeline (TieAt90k)
    bool tieAfterFlush_ = true;      // nothing read is queued: what follows starts now
    bool titleRead_ = false;         // data of the title was queued since the last jump or change
    // The time of the last picture handed to the data feed (100 ns; a stop starts again at 0):
    // the feed's times only go forward.
    std::atomic<int64_t> deliveredUpTo100ns_{0};
    int64_t TieAt90k();
    int64_t vobuStartRaw_ = 0;       // -1: the next timestamp read stands for it (garbled times)
    int64_t vobuTitleTime90k_ = -1;
    // The sector the last navigation packet's link to the next VOBU names in the same cell
    // (-1: none known since the last cell change or jump).
    int64_t expectedNavSector_ = -1;
    // A jump to a time: where it aimed, so the first VOBU read shows whether it landed too late.
    struct SeekCheck {
        bool active = false;
        int64_t target90k = 0;
        int64_t from90k = 0;
        int tries = 0;
    };
    SeekCheck seekCheck_;
    int64_t pendingSeek90k_ = -1;
    int audioPhysical_ = 0;          // selected physical streams
    int audioFamily_ = 0;            // the chosen audio's packet family (0: any)
    int selectedAudio_ = -1;         // the logical audio stream chosen last by a command
    int spuPhysical_ = -1;
    int readerDomain_ = 0, readerTitle_ = 0, readerChapter_ = 0, readerTitleSet_ = 0, readerCell_ = 1;
    int readerAudio_ = -1, readerSpu_ = -1;
    bool readerSpuOn_ = false;
    // The user's streams held over the disc's commands (reader thread); see HoldStreams.
    int heldAudio_ = -1, heldSpu_ = -2;
    void KeepHeldStreams();
    // A navigation packet that is not the one at its place (sector): the VOBU's packets are
    // read past the navigator, which then goes on at the VOBU after it.
    void ReadPastMisplacedNav(uint32_t sector);
    dvd_reader_s* directReader_ = nullptr;  // the disc, read past the navigator (reader thread)
    dvd_file_s* directFile_ = nullptr;      // title VOBs of directTitleSet_
    int directTitleSet_ = 0;
    // False in a title whose program chain's cells are damaged (DvdDisc::PgcSane).
    bool ProgramChainPlayable();
    // False after the reading gave up or read a garbled navigation packet: the prohibitions it
    // reports are then that packet's garbage. Reader thread.
    bool RestrictionsKnown() const;
    bool lastNavGarbled_ = false;  // reader: the latest navigation packet's times were garbage
    int reportedButtons_ = 0, reportedButton_ = 0;
    DvdHighlight reportedHighlight_;
    // The navigator's stream choices as soon as they are made (-1: none yet), for the queries;
    // what is presented follows in stream order.
    std::atomic<int> chosenAudio_{-1}, chosenSpu_{-1}, chosenSpuOn_{-1};

    // The video output lives on the GUI thread and is touched only there; the video thread
    // posts pictures through gui_, a graph-owned object on that thread, so what goes with the
    // graph is never reached.
    QObject* gui_ = nullptr;
    std::unique_ptr<IAudioOutput> audioOut_;  // made on the GUI thread, fed from the audio thread; may be none
    std::unique_ptr<IVideoOutput> videoOut_;  // GUI thread; may be none
    std::atomic<bool> hasSurface_{false};
    std::mutex surfaceMutex_;
    int pictureWidth_ = 0;   // guarded by surfaceMutex_
    int pictureHeight_ = 0;  // guarded by surfaceMutex_
    SwsContext* toRgb_ = nullptr;                 // video thread only
    std::chrono::steady_clock::time_point lastShown_{};  // video thread only

    // What could not be read: sectors skipped, where the damage began (title time of the
    // picture shown then), how often the reading stopped there. Written by the reader thread.
    std::atomic<uint32_t> skippedSectors_{0};
    std::atomic<int64_t> lost90k_{0};
    int64_t readEnd90k_ = -1;        // reader: title time where the last good VOBU ends
    int64_t damageFrom90k_ = -1;     // reader: where the damage being skipped began
    bool skippedDamage_ = false;     // reader: the next channel hop is a skip's, not a jump's
    std::atomic<int64_t> damageTitleTime90k_{-1};
    std::atomic<uint32_t> giveUps_{0};
    std::atomic<int32_t> damageTitle_{0};
    std::atomic<uint32_t> readStops_{0};
    std::atomic<uint32_t> garbledNavPacks_{0};
    std::atomic<uint32_t> misplacedPackets_{0};

    DvdPacketQueue videoQueue_{4 << 20, 90000};
    DvdPacketQueue audioQueue_{1 << 20, 90000};
    std::thread reader_;
    std::thread video_;
    std::thread audio_;
};

}  // namespace quarn
