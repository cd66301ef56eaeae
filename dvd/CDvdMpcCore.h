#pragma once

// Drives one DVD playback graph of the decoder library: opens it for a disc or DVD folder,
// shows its video in a host widget, turns user commands into navigator operations, drains the
// graph's events into its fields and into reports on an IDvdMpcCallback, tells the user about
// the disc's errors and describes the current streams.
//
// GUI thread only, except that conversion threads read title, domain and clock while a run goes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <QObject>

#include "dvd/IDvdMpcCallback.h"
#include "media/graph/DvdInterfaces.h"

class QWidget;

namespace quarn {

class CVirtualClock;

enum class DvdCoreState { None, Ready, Playing, Stepped, Paused, Scanning };

// The event type the graph posts to the host when it has news.
inline constexpr int WM_DVD_GRAPH_EVENT = 0x400 + 1000;

class CDvdMpcCore : public QObject, public IDvdMpcCallback {
public:
    // callback: receiver of reports (nullptr: the core itself, and the reports are lost).
    // hostWindow: the widget the video is shown in (nullptr: none, e.g. a headless converter).
    CDvdMpcCore(IDvdMpcCallback* callback, QWidget* hostWindow);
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
    bool SetMute(uint32_t mute);

    bool GetAudioLanguageName(uint32_t stream, std::string& out);
    bool GetSubpictureLanguageName(uint32_t stream, std::string& out);
    const char* GetAudioDescription();
    const char* GetVideoDescription();
    const char* GetSubpictureDescription();
    // The DVD's location: the disc device, image or folder the graph plays.
    bool GetDvdDrive(std::string& out);

    // No region change facility on this platform: always false.
    bool ChangeRegion();
    int HandleGraphEvents();

    // How the core shows the disc's errors and warnings and asks about parental levels.
    // Defaults: plain message boxes owned by the host window. Replaced by headless owners.
    std::function<void(const std::string& caption, const std::string& text)> showMessage;
    std::function<bool(const std::string& caption, const std::string& text)> askYesNo;

    // Fields, read by the rest of the program.
    uint32_t videoWidth = 0, videoHeight = 0;
    uint32_t aspectX = 0, aspectY = 0;
    uint32_t frameRate = 0;
    int32_t audioChannels = 0, audioFrequency = 0, audioQuantization = 0;
    int32_t chapterCount = 0;
    int32_t chapter = 0;
    int32_t titleCount = 0;
    std::atomic<int32_t> title{0};  // read by the conversion threads
    int32_t audioStreamCount = 0, audioStream = 0;
    int32_t volume = -5000;
    int32_t muted = 0;
    int32_t subpictureStreamCount = 0, subpictureStream = 0;
    int32_t subpictureDisabled = 0;
    std::string domainName;
    std::atomic<int32_t> domain{0};  // read by the conversion threads
    uint32_t currentTime = 0, totalTime = 0;  // HMSF timecodes
    std::string videoDescription, audioDescription, subpictureDescription;
    IDvdMpcCallback* callback = nullptr;
    bool inMenu = false;
    bool hostHidden = true;
    QWidget* hostWindow = nullptr;
    bool stillOn = false;
    std::string dvdPath;
    DvdCoreState state = DvdCoreState::None;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    // A graph is open (state is not None) and its interfaces are held.
    bool HasGraph() const { return state != DvdCoreState::None && mediaControl && dvdControl && dvdInfo; }
    void ResumeStep();
    bool Moved(HRESULT result, DvdCoreState next, bool reportProhibited);
    void RefreshTitleFields();
    void ReadCurrentSubpicture();
    void ShowError(int32_t code);
    void ShowWarning(int32_t code);
};

// The language name of a DVD language code (two letters, first in the high byte), in English;
// empty when there is none.
std::string DvdLanguageName(uint16_t code);

}  // namespace quarn
