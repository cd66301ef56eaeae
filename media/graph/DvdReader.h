#pragma once

// The DVD graph's reader thread: runs libdvdnav's event loop and the disc's navigation,
// demuxes the program stream into the video and audio queues on one continuous timeline, puts
// the navigator's events, stills, palettes and highlights into the video queue so they travel
// with the pictures, skips and counts damage, and runs the navigator commands.
//
// Threads: every libdvdnav call is made on the reader thread. The command methods are called
// from the GUI thread; each runs its work there (Command) and waits for its result. A jump
// runs only between blocks and flushes the queues; other commands may also run while the
// reader waits for room in a queue.
//
// Source files: DvdReader.cpp (the loop and the navigator's events), DvdReaderDemux.cpp (the
// timeline and the demuxer), DvdReaderCommands.cpp (the navigator commands).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "media/graph/DvdPacketQueue.h"
#include "media/graph/DvdSubpictures.h"
#include "media/graph/DvdTypes.h"
#include "media/graph/GraphContext.h"
#include "media/graph/VideoEndTracker.h"

struct dvdnav_s;
struct dvd_reader_s;
struct dvd_file_s;

namespace quarn {

class DvdReader {
public:
    DvdReader(GraphContext& context, DvdPacketQueue& videoQueue, DvdPacketQueue& audioQueue, std::string path);
    ~DvdReader();
    DvdReader(const DvdReader&) = delete;
    DvdReader& operator=(const DvdReader&) = delete;

    // Opens the navigator on the disc; false when it cannot.
    bool Open();
    void Start();
    void Join();

    // Commands (GUI thread). Their results are the DVD interfaces' results.
    HRESULT Run();   // reading goes on after the navigator's stop
    HRESULT Stop();  // flushes; with reset on stop, the disc starts again at its first play
    HRESULT Nudge(); // wakes the reader to look at the clock and the steps again
    void SetResetOnStop(bool on) { resetOnStop_ = on; }
    HRESULT HoldStreams(int32_t audio, int32_t subpicture);
    HRESULT PlayTitle(uint32_t title);
    HRESULT PlayChapterInTitle(uint32_t title, uint32_t chapter);
    HRESULT PlayChapter(uint32_t chapter);
    HRESULT PlayAtTime(int64_t target90k);
    HRESULT PlayNextChapter();
    HRESULT PlayPrevChapter();
    HRESULT StillOff();
    HRESULT ShowMenu(DVD_MENU_ID menu);
    HRESULT Resume();
    HRESULT SelectAudioStream(uint32_t stream);
    HRESULT SelectSubpictureStream(uint32_t stream);
    HRESULT SetSubpictureState(bool on);
    HRESULT SelectButton(uint32_t button);
    HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction);
    HRESULT ActivateButton();
    // Picture coordinates.
    HRESULT SelectAtPosition(int32_t x, int32_t y);
    HRESULT ActivateAtPosition(int32_t x, int32_t y);

    // What could not be read so far (any thread).
    DVD_READ_DAMAGE Damage() const;

private:
    // Runs fn on the reader thread and waits for its result.
    HRESULT Command(std::function<HRESULT(dvdnav_s*)> fn, bool jump = false);
    HRESULT Navigate(std::function<HRESULT(dvdnav_s*)> fn);  // a command that jumps: flushes

    // restart: the clock's stream starts again (a stop), and so do the times.
    void Flush(bool restart = false);
    void AfterJump(dvdnav_s* nav);  // clears the old still, flushes
    HRESULT JumpInTitle(dvdnav_s* nav, int64_t target90k);
    bool JumpToTitleTime(dvdnav_s* nav, int title, int64_t time90k);
    void ScanBackwards();  // one step when due

    void Loop();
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
    bool PushAudio(DvdItem item);
    bool PushEvent(int32_t code, intptr_t param1, intptr_t param2 = 0);
    void PushStreamEnds();  // the title read ends here, in both queues
    bool SkipUnreadable(int errors);
    void GiveUpReading();
    // The title's reading stops here, as at a stop.
    // counted: the stop is counted here (a give-up counts its own, with the give-up).
    void EndTitleHere(bool counted = true);
    int CurrentDomain() const;
    const DvdTitleFacts* ReaderTitle() const;  // the title being read, or null
    // The packets of the chosen audio stream are those of the declared format's family with
    // the stream's number, so two streams that share a number are never mixed.
    void ChooseAudio(int logical, int physical);
    // The navigator names the active audio stream by its packets' number: the logical stream
    // with that number, the one chosen last when two share it.
    int LogicalAudio(int physical) const;
    bool IsChosenAudio(int id) const;
    // The tap's track for a packet's stream id (MPEG audio 0xC0-0xC7, else a private stream's
    // sub-id); -1 when it is not tapped. The routes follow the tap and the title being read.
    int TappedTrack(int id);
    void RouteTappedStreams();
    void DeliverTapped(int track, int64_t pts, const uint8_t* payload, int size);
    // The title read ends: so does each tapped stream routed for it.
    void EndTappedStreams();
    // The user's streams held over the disc's commands; see HoldStreams.
    void KeepHeldStreams();
    // A navigation packet that is not the one at its place (sector): the VOBU's packets are
    // read past the navigator, which then goes on at the VOBU after it.
    void ReadPastMisplacedNav(uint32_t sector);
    // At a cell change: the sector whose navigation packet the navigator reads first (its place
    // in the program chain); -1 when unknown. The packets after it are where each one's link
    // leads, or where a skip past a bad one went.
    int64_t FirstNavSector();
    // After a jump by time the navigator may hold the cell before the one it reads (a time
    // just before a cell's start, found by the time map in the next cell): it would play that
    // cell again once its end is read. Puts it in the cell that holds sector; true when it
    // jumped.
    bool PutNavigatorInCellOf(uint32_t sector);
    // False in a title whose program chain's cells are damaged (DvdDisc::PgcSane).
    bool ProgramChainPlayable();
    // The program chain of the title being read; 0 outside a title or when unknown.
    int TitleProgramChain();
    // False in a title's cell that starts past the end of the title VOBs (a cut copy).
    bool CellOnDisc();
    // False after the reading gave up or read a garbled navigation packet: the prohibitions it
    // reports are then that packet's garbage.
    bool RestrictionsKnown() const;
    int64_t TieAt90k();

    GraphContext& context_;
    DvdPacketQueue& videoQueue_;
    DvdPacketQueue& audioQueue_;
    const std::string path_;
    std::thread thread_;
    std::atomic<bool> resetOnStop_{false};

    // Commands: guarded by commandMutex_
    std::mutex commandMutex_;
    struct PendingCommand {
        std::packaged_task<HRESULT(dvdnav_s*)> task;
        bool jump;
    };
    std::deque<PendingCommand> commands_;
    std::atomic<bool> commandPending_{false};

    // What could not be read: sectors skipped, where the damage began (title time of the
    // picture shown then), how often the reading stopped there. Written by the reader thread.
    std::atomic<uint32_t> skippedSectors_{0};
    std::atomic<int64_t> lost90k_{0};
    std::atomic<int64_t> damageTitleTime90k_{-1};
    mutable std::mutex damageMutex_;  // the give-ups, their title and the stops change together
    std::atomic<uint32_t> giveUps_{0};
    std::atomic<int32_t> damageTitle_{0};
    std::atomic<uint32_t> readStops_{0};
    std::atomic<uint32_t> garbledNavPacks_{0};
    std::atomic<uint32_t> misplacedPackets_{0};

    // Reader thread only
    dvdnav_s* nav_ = nullptr;
    bool stillActive_ = false;
    std::chrono::steady_clock::time_point stillSince_{};  // when the still began
    std::chrono::steady_clock::time_point lastBackStep_{};
    bool abandonBlock_ = false;      // a jump waits: push nothing more of this block
    bool atStop_ = false;            // the navigator reached its stop state
    int64_t offset90k_ = 0;          // added to raw PTS to reach the timeline
    int64_t lastVobuEnd90k_ = -1;    // raw end of the previous VOBU
    VideoEndTracker videoEnd_;       // where the pictures read since the last VOBU start end
    int64_t timelineEnd90k_ = PlaybackClock::kTimelineStart90k;  // end of what was demuxed so far
    bool tieNext_ = true;            // tie the next VOBU to the timeline (TieAt90k)
    bool tieAfterFlush_ = true;      // nothing read is queued: what follows starts now
    bool titleRead_ = false;         // data of the title was queued since the last jump or change
    int64_t vobuStartRaw_ = 0;       // -1: the next timestamp read stands for it (garbled times)
    int64_t vobuTitleTime90k_ = -1;
    // The sector the next navigation packet is read from: the cell's first (or where a jump
    // landed), then where the last good packet links to in the same cell (-1: not known).
    int64_t expectedNavSector_ = -1;
    // A jump to a time: where it aimed, so the first VOBU read shows whether it landed too late.
    struct SeekCheck {
        bool active = false;
        int64_t target90k = 0;
        int64_t from90k = 0;
        int tries = 0;
        int cellFixes = 0;  // times the navigator was put in the cell it reads
    };
    SeekCheck seekCheck_;
    int64_t pendingSeek90k_ = -1;
    int audioPhysical_ = 0;          // selected physical streams
    int audioFamily_ = 0;            // the chosen audio's packet family (0: any)
    int selectedAudio_ = -1;         // the logical audio stream chosen last by a command
    int spuPhysical_ = -1;
    int tapRoute_[256];                  // track by stream id, see TappedTrack
    int64_t copyTimeSaid90k_ = -1;       // a copy: the title time last passed to the pictures' pipeline
    uint64_t tapVersion_ = ~uint64_t{0};  // of the tap's streams routed
    int tapTitle_ = -1;                  // the title and domain they were routed for
    int tapDomain_ = -1;
    int readerDomain_ = 0, readerTitle_ = 0, readerChapter_ = 0, readerTitleSet_ = 0, readerCell_ = 1;
    int readerAudio_ = -1, readerSpu_ = -1;
    bool readerSpuOn_ = false;
    int heldAudio_ = -1, heldSpu_ = -2;  // the user's streams held over the disc's commands
    dvd_reader_s* directReader_ = nullptr;  // the disc, read past the navigator
    dvd_file_s* directFile_ = nullptr;      // title VOBs of directTitleSet_
    int directTitleSet_ = 0;
    bool lastNavGarbled_ = false;  // the latest navigation packet's times were garbage
    int reportedButtons_ = 0, reportedButton_ = 0;
    DvdHighlight reportedHighlight_;
    int64_t readEnd90k_ = -1;        // title time where the last good VOBU ends
    int64_t damageFrom90k_ = -1;     // where the damage being skipped began
    bool skippedDamage_ = false;     // the next channel hop is a skip's, not a jump's
};

}  // namespace quarn
