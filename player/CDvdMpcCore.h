#pragma once

// Drives one DVD playback graph of the decoder library: opens it for a disc or DVD folder,
// shows its video in a host widget, turns user commands into navigator operations, drains the
// graph's events into its status and into reports on an IDvdMpcCallback, passes the disc's
// errors to its owner and describes the current streams. Headless: the window maps keys and
// the mouse to its verbs and shows its messages.
//
// GUI thread only, except PlayingTitle, PlayingDomain, CurrentTitle and the clock, which the
// conversion threads use while a run goes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "base/Settings.h"
#include "player/DvdStatus.h"
#include "player/IDvdMpcCallback.h"
#include "media/graph/DvdInterfaces.h"
#include "media/graph/IPacketFeed.h"


namespace quarn {

class CVirtualClock;
class DvdDisc;
class DvdGraph;
class IDataFeed;

// The event type the graph posts to the host when it has news.
inline constexpr int WM_DVD_GRAPH_EVENT = 0x400 + 1000;

class CDvdMpcCore : public QObject, public IDvdMpcCallback {
public:
    // callback: receiver of reports (nullptr: the core itself, and the reports are lost).
    // hostWindow: the widget the video is shown in (nullptr: none, e.g. a headless converter).
    CDvdMpcCore(IDvdMpcCallback* callback, QObject* hostWindow);
    ~CDvdMpcCore() override;

    void SetDvdPath(const std::string& path);
    bool OpenAndAttach();
    bool Open();
    bool AttachVideoWindow();
    bool ApplyPlaybackOptions();

    bool NextChapter();
    bool PreviousChapter();
    bool PlayChapter(uint32_t chapter);
    bool PlayChapterInTitle(uint32_t title, uint32_t chapter);
    bool PlayAtTime(uint32_t timecode);
    // To the frame: 90 kHz from the title's start (a chapter's start).
    bool PlayAtTime90k(int64_t time90k);
    bool FastForward();
    bool FastBackward();
    HRESULT Play();
    bool Pause();
    bool Stop();
    bool StepFrame();
    bool ShowMenu(DVD_MENU_ID menu);
    bool ShowRootMenu() { return ShowMenu(DVD_MENU_Root); }
    bool ShowTitleMenu() { return ShowMenu(DVD_MENU_Title); }
    bool ShowSubpictureMenu() { return ShowMenu(DVD_MENU_Subpicture); }
    bool ShowAudioMenu() { return ShowMenu(DVD_MENU_Audio); }
    bool ShowAngleMenu() { return ShowMenu(DVD_MENU_Angle); }
    bool ShowChapterMenu() { return ShowMenu(DVD_MENU_Chapter); }

    bool SelectAudioStream(uint32_t stream);
    bool SelectSubpictureStream(uint32_t stream);
    bool SetSubpictureState(bool on);
    bool SetVolume(int32_t volume);
    // How interlaced and telecined pictures are treated (the "Output/Deinterlace" setting's
    // values: 0 automatic, 1 always deinterlaced, 2 never); applied again at every opening.
    bool SetDeinterlace(int mode);
    // The streams a conversion chose, kept over the disc's commands (see IDvdControl2).
    bool HoldStreams(int32_t audio, int32_t subpicture);
    bool SetMute(uint32_t mute);

    bool GetAudioLanguageName(uint32_t stream, std::string& out);
    // False for an audio stream the title declares but the disc holds no sound of.
    bool AudioPresent(uint32_t stream);
    bool GetSubpictureLanguageName(uint32_t stream, std::string& out);
    const char* GetAudioDescription();
    const char* GetVideoDescription();
    const char* GetSubpictureDescription();
    // The DVD's location: the disc device, image or folder the graph plays.
    bool GetDvdDrive(std::string& out);

    // No region change facility on this platform: always false.
    bool ChangeRegion();
    int HandleGraphEvents();

    // Menu buttons: the highlighted one and how many there are (false without a menu); moving
    // the highlight and activating a button, by direction or at a point of the video area.
    bool CurrentButton(uint32_t& available, uint32_t& current);
    bool ActivateHighlightedButton();
    bool SelectRelativeButton(DVD_RELATIVE_BUTTON direction);
    bool SelectButtonAt(int x, int y);
    bool ActivateButtonAt(int x, int y);
    // What the disc could not give so far (DVD_READ_DAMAGE); zeros without a graph.
    DVD_READ_DAMAGE ReadDamage() const;
    // Where the title's chapters start, in 90 kHz units from its start (as far as the disc says).
    std::vector<int64_t> ChapterStarts90k(uint32_t title) const;
    // Whether the title holds both film (with repeat-field flags or hard-telecined: 23.976 film
    // frames a second) and video of 29.97 pictures a second (reads and decodes a sample).
    bool MixesFilmAndVideo(uint32_t title) const;
    // The title the graph delivers pictures of now (its own answer, ahead of the reports), 0
    // outside a title. Any thread.
    int32_t CurrentTitle() const;

    // What the graph decodes goes to feed as well (nullptr: nowhere); a conversion paces the
    // graph by its queues; a held delivery waits (for a run about to start). Without a graph
    // these do nothing; a new graph starts without a feed, not converting, not held.
    void SetDataFeed(IDataFeed* feed);
    // The packets of these streams go to feed as they are on the disc (nullptr: nowhere).
    void SetPacketTap(IPacketFeed* feed, std::vector<TappedStream> streams);
    // The open disc's facts (nullptr without a graph).
    const DvdDisc* Disc() const;
    void SetConverting(bool converting);
    // A run copying the disc's streams: nothing is decoded (see DvdGraph::SetCopying).
    void SetCopying(bool copying);
    void HoldDelivery(bool hold);

    // How the core shows the disc's errors and warnings and asks about parental levels. Unset
    // (a headless core), errors are not shown and parental level changes are refused.
    std::function<void(const std::string& caption, const std::string& text)> showMessage;
    std::function<bool(const std::string& caption, const std::string& text)> askYesNo;

    // The core's fields, copied (GUI thread).
    DvdStatus Status() const { return status_; }
    // The title and domain as the conversion threads read them.
    int32_t PlayingTitle() const { return playingTitle_; }
    int32_t PlayingDomain() const { return playingDomain_; }
    // The graph's reference clock, present once a graph is open; the core owns it.
    CVirtualClock* Clock() const { return clock; }
    QObject* HostWindow() const { return hostWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;
    // Publishes status_'s title and domain to the conversion threads.
    void PublishPlaying();

    // Written by the core's event handling. Protected, with the graph's interfaces, for the
    // tests that stage a core or look into the graph it drives.
    DvdStatus status_;
    std::atomic<int32_t> playingTitle_{0};
    std::atomic<int32_t> playingDomain_{0};
    IDvdMpcCallback* callback = nullptr;
    QObject* hostWindow = nullptr;
    bool hostHidden = true;
    bool windowAttached = false;
    bool stepReady = true;
    IMediaControl* mediaControl = nullptr;
    IMediaEventEx* mediaEvents = nullptr;
    IVideoWindow* videoWindow = nullptr;
    IDvdControl2* dvdControl = nullptr;
    IDvdInfo2* dvdInfo = nullptr;
    IVideoFrameStep* frameStep = nullptr;
    IMediaFilter* mediaFilter = nullptr;
    IBasicAudio* basicAudio = nullptr;
    CVirtualClock* clock = nullptr;

private:
    DvdGraph* graph_ = nullptr;  // the graph the interfaces above hold
    // A graph is open (state is not None) and its interfaces are held.
    bool HasGraph() const { return status_.state != DvdCoreState::None && mediaControl && dvdControl && dvdInfo; }
    void ResumeStep();
    bool Moved(HRESULT result, DvdCoreState next, bool reportProhibited);
    void RefreshTitleFields();
    void ReadCurrentSubpicture();
    void ShowError(int32_t code);
    void ShowWarning(int32_t code);

    int deinterlace_ = deinterlaceMode;  // the setting when the core was made, or SetDeinterlace's
};

// The language name of a DVD language code (two letters, first in the high byte), in the
// interface's language (English while its translation is installed, else Chinese); empty when
// there is none.
std::string DvdLanguageName(uint16_t code);

}  // namespace quarn
