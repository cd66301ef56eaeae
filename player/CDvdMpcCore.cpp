/*
 * Controls one DVD playback graph for a player window and keeps status_ as the record of what is
 * playing. OpenAndAttach builds the graph with its clock, ties it to the host window and sets the
 * options; the playback commands need that to have succeeded first. Each command depends on
 * status_.state, which says whether the graph must be run, unpaused or released from a still
 * before the disc can obey. News comes back as graph events, through eventFilter or customEvent
 * into HandleGraphEvents, which updates status_ before telling the callback. The stream and
 * description methods query the disc and cache their answers in status_.
 */
#include "player/CDvdMpcCore.h"

#include <cstdio>

#include <unicode/uloc.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSize>

#include "base/Translation.h"
#include "media/clock/CVirtualClock.h"
#include "media/graph/DvdGraph.h"

namespace quarn {

namespace {

// Where the core looks for a disc when it was given no path: the first optical drive.
constexpr const char* kDefaultDrive = "/dev/sr0";

// Drops the reference in held and stores fresh without adding one, so the caller must already own
// a reference to hand over. Passing a null fresh simply lets go of the interface.
template <typename T>
void ReleaseInto(T*& held, T* fresh)
{
    if (held) held->Release();
    held = fresh;
}

// Gives null for codes without a text, such as 2 or 6. ShowError relies on that: a code with a
// text stops the graph, one without only reaches the callback.
const char* ErrorText(int32_t code)
{
    switch (code) {
    case 1:
        return "An unexpected error (possibly incorrectly authored content)\nwas encountered.\nCan't playback this DVD-Video disc.";
    case 3:
        return "This DVD-Video disc is incorrectly authored for v1.0  of the DVD-Video standard.\nCan't playback this disc.";
    case 4:
        return "This DVD-Video disc cannot be played, because it is not\nauthored to play in the current system region.\nThe region mismatch may be fixed by changing the\nsystem region (with DVDRgn.exe).";
    case 5:
        return "Player parental level is set lower than the lowest parental\nlevel available in this DVD-Video content.\nCannot playback this DVD-Video disc.";
    case 7:
        return "No DVD-Video disc can be played on this system, because \nthe system region does not match the decoder region.\nPlease contact the manufacturer of this system.";
    case 8:
        return "This DVD-Video disc cannot be played on this system, because it is\nnot authored to be played in the installed decoder's region.";
    default:
        return nullptr;
    }
}

// Null again means there is nothing to show; ShowWarning then goes straight to the callback.
const char* WarningText(int32_t code)
{
    switch (code) {
    case 4:
        return "A file on the DVD disc could not be opened. Playback may not continue.";
    case 5:
        return "Could not move to a different part of a file on the DVD disc. Playback may not continue.";
    case 6:
        return "Could not read part of a file on the DVD disc. Playback may not continue.";
    default:
        return nullptr;
    }
}

}  // namespace

// Turns a disc's two-letter language code into a readable name, or an empty string when the code
// names no known language. The first letter sits in the high byte: 0x656E splits into 0x65 'e' and
// 0x6E 'n', which gives "en" and so English.
std::string DvdLanguageName(uint16_t code)
{
    // The closing zero makes the letters a C string, which both QLocale and ICU need below.
    const char letters[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    if (code == 0 || letters[0] < 'a' || letters[0] > 'z' || letters[1] < 'a' || letters[1] > 'z') return {};
    const QLocale locale(QString::fromLatin1(letters));
    // QLocale falls back to the C locale for a language it does not know, so C here means there is
    // no name to give.
    if (locale.language() == QLocale::C) return {};
    if (!EnglishInstalled()) {
        // The program's own language: the name in Chinese, as ICU's locale data gives it.
        UChar name[64];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uloc_getDisplayLanguage(letters, "zh", name, 64, &status);
        // ICU reports a missing translation as a warning, which U_SUCCESS lets through, so that
        // case is tested separately and falls back to Qt's English name. A length below 64 means
        // the whole name fitted in the buffer.
        if (U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING && length > 0 && length < 64) {
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length).toStdString();
        }
    }
    return QLocale::languageToString(locale.language()).toStdString();
}

// Without a callback the core serves as its own, so the event code can call through the pointer
// with no null test. The host window may be null; events then go to the core itself.
CDvdMpcCore::CDvdMpcCore(IDvdMpcCallback* callback, QObject* hostWindow)
    : callback(callback ? callback : this), hostWindow(hostWindow)
{
}

// The order matters: the window, the event filter and the notifications are cut first, so the
// graph no longer reaches the host while it is being taken down. Then the graph is stopped and its
// interfaces are released, and the clock is deleted last.
CDvdMpcCore::~CDvdMpcCore()
{
    if (windowAttached && videoWindow) videoWindow->put_Owner(nullptr);
    if (hostWindow) hostWindow->removeEventFilter(this);
    if (mediaEvents) mediaEvents->SetNotifyWindow(nullptr, 0, 0);
    status_.state = DvdCoreState::None;
    // The graph stops using the clock before either goes away.
    if (mediaControl) mediaControl->Stop();
    // The clock is deleted at the end of this destructor, so the graph has to let go of it while
    // the filter interface is still held.
    if (mediaFilter) mediaFilter->SetSyncSource(nullptr);
    ReleaseInto(basicAudio, static_cast<IBasicAudio*>(nullptr));
    ReleaseInto(mediaFilter, static_cast<IMediaFilter*>(nullptr));
    ReleaseInto(frameStep, static_cast<IVideoFrameStep*>(nullptr));
    ReleaseInto(dvdInfo, static_cast<IDvdInfo2*>(nullptr));
    ReleaseInto(dvdControl, static_cast<IDvdControl2*>(nullptr));
    ReleaseInto(videoWindow, static_cast<IVideoWindow*>(nullptr));
    ReleaseInto(mediaEvents, static_cast<IMediaEventEx*>(nullptr));
    ReleaseInto(mediaControl, static_cast<IMediaControl*>(nullptr));
    // graph_ is a plain pointer without a reference of its own; the eight interface pointers
    // released above kept the object alive for it.
    graph_ = nullptr;
    delete clock;
}

// Only recorded here; a graph that is already open keeps its disc until the next Open.
void CDvdMpcCore::SetDvdPath(const std::string& path)
{
    status_.dvdPath = path;
}

// Each step runs only if the one before it succeeded, since the window and the options both belong
// to the graph that Open creates.
bool CDvdMpcCore::OpenAndAttach()
{
    bool ok = Open();
    if (ok) ok = AttachVideoWindow();
    if (ok) ok = ApplyPlaybackOptions();
    return ok;
}

// Builds a new graph and clock and swaps them in for any earlier pair. If the graph cannot be
// created, the earlier interfaces stay held but the state remains None, so Play answers E_FAIL.
bool CDvdMpcCore::Open()
{
    status_.state = DvdCoreState::None;
    // The default is written into status_, so the path on record is the one that was really tried.
    if (status_.dvdPath.empty()) status_.dvdPath = kDefaultDrive;
    // One reference for each interface the core holds.
    DvdGraph* opened = DvdGraph::Create(status_.dvdPath, 8);
    if (!opened) return false;
    // An earlier graph of this core stops using its clock before both are replaced.
    if (mediaFilter) mediaFilter->SetSyncSource(nullptr);
    // The graph arrives with eight references, and the eight ReleaseInto calls below take one
    // each. Holding another interface means raising the count given to Create; dropping one means
    // lowering it.
    graph_ = opened;
    // The interface is named explicitly because the two arguments have different pointer types,
    // and the compiler could not deduce one T from both. Naming it lets the DvdGraph pointer
    // convert to its base.
    ReleaseInto<IMediaControl>(mediaControl, opened);
    ReleaseInto<IMediaEventEx>(mediaEvents, opened);
    ReleaseInto<IVideoWindow>(videoWindow, opened);
    ReleaseInto<IDvdControl2>(dvdControl, opened);
    ReleaseInto<IDvdInfo2>(dvdInfo, opened);
    ReleaseInto<IVideoFrameStep>(frameStep, opened);
    ReleaseInto<IMediaFilter>(mediaFilter, opened);
    ReleaseInto<IBasicAudio>(basicAudio, opened);
    // The old clock can go now, because its graph was told to stop using it before the swap.
    delete clock;
    clock = new CVirtualClock();
    mediaFilter->SetSyncSource(clock);
    status_.state = DvdCoreState::Ready;
    return true;
}

// Joins the graph to the host window, or runs without one when there is no host. It has no failure
// of its own to report.
bool CDvdMpcCore::AttachVideoWindow()
{
    if (hostWindow) {
        hostWindow->installEventFilter(this);
    }
    // With a host, notifications are posted to it and caught by eventFilter; without one they are
    // posted to the core and arrive in customEvent. Both paths end in HandleGraphEvents.
    if (mediaEvents) mediaEvents->SetNotifyWindow(hostWindow ? static_cast<QObject*>(hostWindow) : this, WM_DVD_GRAPH_EVENT, 0);
    if (videoWindow) {
        videoWindow->put_Owner(hostWindow);
        if (hostWindow) {
            // The size is read as a Qt property because the host is known only as a QObject here.
            const QSize size = hostWindow->property("size").toSize();
            videoWindow->SetWindowPosition(0, 0, size.width(), size.height());
        }
    }
    windowAttached = true;
    return true;
}

// Sends the options a fresh graph needs and stops at the first one refused. The time code events
// feed the current time, and the deinterlace mode is the one SetDeinterlace remembered, even if it
// was chosen before a disc was open.
bool CDvdMpcCore::ApplyPlaybackOptions()
{
    if (!dvdControl) return false;
    return Succeeded(dvdControl->SetOption(DVD_ResetOnStop, false)) &&
           Succeeded(dvdControl->SetOption(DVD_NotifyParentalLevelChange, true)) &&
           Succeeded(dvdControl->SetOption(DVD_HMSF_TimeCodeEvents, true)) &&
           Succeeded(dvdControl->SetDeinterlace(static_cast<DVD_DEINTERLACE>(deinterlace_)));
}

// ---- playback ----

void CDvdMpcCore::ResumeStep()
{
    // Gets the graph moving so that a navigation command can take effect. status_.state is
    // deliberately left as it is: Moved must still see Ready to know that the jump began from a
    // stop.
    switch (status_.state) {
    case DvdCoreState::Ready:
        mediaControl->Run();
        dvdControl->Pause(false);
        break;
    case DvdCoreState::Stepped:
        mediaControl->Run();
        break;
    case DvdCoreState::Playing:
        // The flag is cleared only if the disc really left the still, so a refused StillOff can be
        // tried again by the next command.
        if (status_.stillOn && Succeeded(dvdControl->StillOff())) status_.stillOn = false;
        break;
    case DvdCoreState::Paused:
        dvdControl->Pause(false);
        break;
    case DvdCoreState::None:
    case DvdCoreState::Scanning:
        break;
    }
}

// The end of every navigation command: the state it leads to on success, and a refusal by
// the disc reported where the command is a chapter or title jump.
bool CDvdMpcCore::Moved(HRESULT result, DvdCoreState next, bool reportProhibited)
{
    if (reportProhibited && result == VFW_E_DVD_OPERATION_INHIBITED) callback->OnOperationProhibited();
    // A failed command leaves the state as it was before.
    if (!Succeeded(result)) return false;
    // A jump from a stop (Go To Title, a time, a chapter) plays what it jumped to: the graph
    // runs again, or the state would say Playing over a still picture.
    if (status_.state == DvdCoreState::Ready && next == DvdCoreState::Playing) {
        mediaControl->Run();
        dvdControl->Pause(false);
        dvdControl->PlayForwards(1.0, DVD_CMD_FLAG_None, nullptr);
    }
    status_.state = next;
    return true;
}

// A refusal shows only in the return value; unlike PlayChapter, stepping by one chapter does not
// call OnOperationProhibited.
bool CDvdMpcCore::NextChapter()
{
    if (!HasGraph()) return false;
    ResumeStep();
    return Moved(dvdControl->PlayNextChapter(DVD_CMD_FLAG_None, nullptr), DvdCoreState::Playing, false);
}

bool CDvdMpcCore::PreviousChapter()
{
    if (!HasGraph()) return false;
    ResumeStep();
    return Moved(dvdControl->PlayPrevChapter(DVD_CMD_FLAG_None, nullptr), DvdCoreState::Playing, false);
}

// A jump to a chosen chapter reports a refusal by the disc through OnOperationProhibited as well
// as by returning false.
bool CDvdMpcCore::PlayChapter(uint32_t number)
{
    if (!HasGraph()) return false;
    ResumeStep();
    return Moved(dvdControl->PlayChapter(number, DVD_CMD_FLAG_Block, nullptr), DvdCoreState::Playing, true);
}

bool CDvdMpcCore::PlayChapterInTitle(uint32_t titleNumber, uint32_t number)
{
    if (!HasGraph()) return false;
    ResumeStep();
    return Moved(dvdControl->PlayChapterInTitle(titleNumber, number, DVD_CMD_FLAG_Block, nullptr),
                 DvdCoreState::Playing, true);
}

bool CDvdMpcCore::PlayAtTime(uint32_t timecode)
{
    if (!HasGraph()) return false;
    ResumeStep();
    const DVD_HMSF_TIMECODE time = UnpackHmsf(timecode);
    return Moved(dvdControl->PlayAtTime(&time, DVD_CMD_FLAG_Block, nullptr), DvdCoreState::Playing, false);
}

// Goes to the graph object itself rather than through dvdControl, hence the extra test of graph_.
bool CDvdMpcCore::PlayAtTime90k(int64_t time90k)
{
    if (!HasGraph() || !graph_) return false;
    ResumeStep();
    return Moved(graph_->PlayAtTime90k(time90k), DvdCoreState::Playing, false);
}

// Refused from a stop, because Moved restarts a stopped graph only for commands that lead to
// Playing. The state becomes Scanning, and Play brings the speed back from 8.0 to 1.0.
bool CDvdMpcCore::FastForward()
{
    if (!HasGraph() || status_.state == DvdCoreState::Ready) return false;
    ResumeStep();
    return Moved(dvdControl->PlayForwards(8.0, DVD_CMD_FLAG_None, nullptr), DvdCoreState::Scanning, false);
}

bool CDvdMpcCore::FastBackward()
{
    if (!HasGraph() || status_.state == DvdCoreState::Ready) return false;
    ResumeStep();
    return Moved(dvdControl->PlayBackwards(8.0, DVD_CMD_FLAG_None, nullptr), DvdCoreState::Scanning, false);
}

// Starts or resumes normal forward play from whatever state the core is in, and shows the host
// again first if it was hidden. Only a successful result moves the state to Playing.
HRESULT CDvdMpcCore::Play()
{
    if (hostHidden && hostWindow) {
        // The host is a widget: shown by its slots, so the core needs no widget code.
        QMetaObject::invokeMethod(hostWindow, "showNormal");
        QMetaObject::invokeMethod(hostWindow, "update");
    }
    hostHidden = false;
    if (!HasGraph()) return E_FAIL;
    HRESULT result = S_OK;
    switch (status_.state) {
    case DvdCoreState::None:
        return E_FAIL;
    case DvdCoreState::Ready:
        // Only the result of Run decides success here; the pause release and the speed setting
        // after it are not checked.
        result = mediaControl->Run();
        dvdControl->Pause(false);
        dvdControl->PlayForwards(1.0, DVD_CMD_FLAG_None, nullptr);
        break;
    case DvdCoreState::Stepped:
        mediaControl->Run();
        result = dvdControl->PlayForwards(1.0, DVD_CMD_FLAG_None, nullptr);
        break;
    case DvdCoreState::Playing:
        // When already playing, the one thing left to do is to move past a still. With no still
        // on, the call changes nothing and returns S_OK.
        if (status_.stillOn) {
            result = dvdControl->StillOff();
            if (Succeeded(result)) status_.stillOn = false;
        }
        return result;
    case DvdCoreState::Paused:
        // The speed is reset before the pause is lifted, because the pause may have begun during a
        // scan: FastForward at 8.0, then Pause, then Play must continue at 1.0.
        dvdControl->PlayForwards(1.0, DVD_CMD_FLAG_None, nullptr);
        result = dvdControl->Pause(false);
        break;
    case DvdCoreState::Scanning:
        result = dvdControl->PlayForwards(1.0, DVD_CMD_FLAG_None, nullptr);
        break;
    }
    if (Succeeded(result)) status_.state = DvdCoreState::Playing;
    return result;
}

// Only a moving picture can be paused. The state changes after the graph agrees, so a refused
// pause leaves Playing or Scanning in place.
bool CDvdMpcCore::Pause()
{
    if (!HasGraph() || (status_.state != DvdCoreState::Playing && status_.state != DvdCoreState::Scanning)) return false;
    if (!Succeeded(dvdControl->Pause(true))) return false;
    status_.state = DvdCoreState::Paused;
    return true;
}

// Returns to Ready, from which Play starts the graph again. A pause is lifted before the graph is
// stopped.
bool CDvdMpcCore::Stop()
{
    if (!HasGraph()) return false;
    if (status_.state == DvdCoreState::Paused) dvdControl->Pause(false);
    // The reset option is on only around this one stop. The stop in ShowError happens with it off,
    // as ApplyPlaybackOptions left it.
    dvdControl->SetOption(DVD_ResetOnStop, true);
    mediaControl->Stop();
    dvdControl->SetOption(DVD_ResetOnStop, false);
    status_.state = DvdCoreState::Ready;
    return true;
}

// Advances one picture, but only once the previous step has been reported by EC_STEP_COMPLETE, so
// quick key presses do not pile up steps. It returns true even when no step was made.
bool CDvdMpcCore::StepFrame()
{
    if (stepReady && frameStep) {
        stepReady = false;
        frameStep->Step(1, nullptr);
        // Stepped tells Play and ResumeStep that the graph must be run again before it can go on.
        status_.state = DvdCoreState::Stepped;
    }
    return true;
}

// Works as a toggle: inside a menu it resumes the title, whichever menu was asked for; outside one
// it opens the given menu. Opening a menu from a stop is refused.
bool CDvdMpcCore::ShowMenu(DVD_MENU_ID menu)
{
    if (!HasGraph()) return false;
    if (status_.inMenu) {
        if (!Succeeded(dvdControl->Resume(DVD_CMD_FLAG_Flush, nullptr))) return false;
        status_.inMenu = false;
        status_.state = DvdCoreState::Playing;
        return true;
    }
    if (status_.state == DvdCoreState::Ready) return false;
    if (status_.state == DvdCoreState::Stepped) mediaControl->Run();
    IDvdCmd* command = nullptr;
    if (!Succeeded(dvdControl->ShowMenu(menu, DVD_CMD_FLAG_Flush, &command))) return false;
    if (command) {
        // Waits until the menu command has finished, so inMenu is not set ahead of it. The command
        // object comes with a reference that has to be released here.
        command->WaitForEnd();
        command->Release();
    }
    status_.inMenu = true;
    status_.state = DvdCoreState::Playing;
    return true;
}

// ---- streams ----

void CDvdMpcCore::ReadCurrentSubpicture()
{
    // Reads back what the disc actually has selected; if the query fails, the old values stay.
    // Callers must have a graph, since dvdInfo is used without a test. The disabled flag is
    // reduced to 0 or 1 because GetSubpictureDescription compares it with 1.
    uint32_t available = 0, current = 0;
    int32_t disabled = 0;
    if (Succeeded(dvdInfo->GetCurrentSubpicture(&available, &current, &disabled))) {
        status_.subpictureStreamCount = static_cast<int32_t>(available);
        status_.subpictureStream = static_cast<int32_t>(current);
        status_.subpictureDisabled = disabled ? 1 : 0;
    }
}

// The stream choices answer whether the disc took them: a refused one must not pass for the
// stream the user asked for.
bool CDvdMpcCore::SelectAudioStream(uint32_t stream)
{
    // With no graph there is nothing to refuse the choice, so it counts as taken.
    if (!dvdControl) return true;
    const HRESULT result = dvdControl->SelectAudioStream(stream, DVD_CMD_FLAG_None, nullptr);
    uint32_t available = 0, current = 0;
    // Read back whether or not the choice was accepted, so after a refusal status_ holds the
    // stream still in use and not the one asked for.
    if (Succeeded(dvdInfo->GetCurrentAudio(&available, &current))) {
        status_.audioStreamCount = static_cast<int32_t>(available);
        status_.audioStream = static_cast<int32_t>(current);
    }
    return Succeeded(result);
}

bool CDvdMpcCore::SelectSubpictureStream(uint32_t stream)
{
    if (!dvdControl) return true;
    const HRESULT result = dvdControl->SelectSubpictureStream(stream, DVD_CMD_FLAG_None, nullptr);
    ReadCurrentSubpicture();
    return Succeeded(result);
}

bool CDvdMpcCore::SetSubpictureState(bool on)
{
    if (!dvdControl) return true;
    const HRESULT result = dvdControl->SetSubpictureState(on, DVD_CMD_FLAG_None, nullptr);
    ReadCurrentSubpicture();
    return Succeeded(result);
}

// The mode is remembered even when there is no graph. The call then returns false, but
// ApplyPlaybackOptions sends the mode when a disc is opened.
bool CDvdMpcCore::SetDeinterlace(int mode)
{
    deinterlace_ = mode;
    return dvdControl && Succeeded(dvdControl->SetDeinterlace(static_cast<DVD_DEINTERLACE>(mode)));
}

bool CDvdMpcCore::HoldStreams(int32_t audio, int32_t subpicture)
{
    return dvdControl && Succeeded(dvdControl->HoldStreams(audio, subpicture));
}

// The value is in hundredths of a decibel, and -10000 stands for silence. While muted, a new
// volume is only remembered: SetVolume(-600) still sends -10000, and a later SetMute(0) sends
// -600.
bool CDvdMpcCore::SetVolume(int32_t value)
{
    status_.volume = value;
    if (basicAudio) basicAudio->put_Volume(status_.muted == 1 ? -10000 : value);
    return true;
}

// Only the value 1 mutes; any other value sends the remembered volume.
bool CDvdMpcCore::SetMute(uint32_t mute)
{
    status_.muted = static_cast<int32_t>(mute);
    if (basicAudio) basicAudio->put_Volume(mute == 1 ? -10000 : status_.volume);
    return true;
}

// ---- descriptions ----

bool CDvdMpcCore::GetAudioLanguageName(uint32_t stream, std::string& out)
{
    // On failure the text is a single space, not an empty string. A true result can still carry an
    // empty name, when the stream's language code is not one DvdLanguageName knows.
    DVD_AudioAttributes attributes{};
    if (!dvdInfo || !Succeeded(dvdInfo->GetAudioAttributes(stream, &attributes))) {
        out = " ";
        return false;
    }
    out = DvdLanguageName(attributes.Language).substr(0, 100);
    return true;
}

// Answers no only when the disc was asked and said the stream is absent. With no graph, or when
// the query fails, the stream counts as present.
bool CDvdMpcCore::AudioPresent(uint32_t stream)
{
    DVD_AudioAttributes attributes{};
    return !dvdInfo || !Succeeded(dvdInfo->GetAudioAttributes(stream, &attributes)) || attributes.present;
}

// Stricter than the audio version: a stream without a recognisable language also gives a single
// space and false, so true comes with a real name.
bool CDvdMpcCore::GetSubpictureLanguageName(uint32_t stream, std::string& out)
{
    DVD_SubpictureAttributes attributes{};
    if (!dvdInfo || !Succeeded(dvdInfo->GetSubpictureAttributes(stream, &attributes))) {
        out = " ";
        return false;
    }
    out = DvdLanguageName(attributes.Language).substr(0, 100);
    if (out.empty()) {
        out = " ";
        return false;
    }
    return true;
}

// The text is kept in status_ so the returned pointer outlives the call; it holds until the next
// call rebuilds the text. Callers that need it longer must copy it.
const char* CDvdMpcCore::GetAudioDescription()
{
    DVD_AudioAttributes attributes{};
    if (!dvdInfo || !Succeeded(dvdInfo->GetAudioAttributes(DVD_STREAM_DATA_CURRENT, &attributes))) return " ";
    status_.audioDescription = DvdLanguageName(attributes.Language) + ", " + AudioFormatName(attributes.AudioFormat);
    return status_.audioDescription.c_str();
}

const char* CDvdMpcCore::GetVideoDescription()
{
    DVD_VideoAttributes attributes{};
    if (!dvdInfo || !Succeeded(dvdInfo->GetCurrentVideoAttributes(&attributes))) return "-";
    char text[256];
    // A 720 by 576 picture at rate 50 with aspect 4 to 3 reads "720x576 50Hz 4:3".
    std::snprintf(text, sizeof text, "%ux%u %uHz %u:%u", attributes.ulSourceResolutionX,
                  attributes.ulSourceResolutionY, attributes.ulFrameRate, attributes.ulAspectX, attributes.ulAspectY);
    status_.videoDescription = text;
    return status_.videoDescription.c_str();
}

const char* CDvdMpcCore::GetSubpictureDescription()
{
    // Subpictures that are switched off are described by a translated word for none, without
    // asking the disc about the stream.
    if (status_.subpictureDisabled == 1) {
        status_.subpictureDescription = QCoreApplication::translate("CDvdMpcCore", "无").toStdString();
        return status_.subpictureDescription.c_str();
    }
    DVD_SubpictureAttributes attributes{};
    if (!dvdInfo || !Succeeded(dvdInfo->GetSubpictureAttributes(DVD_STREAM_DATA_CURRENT, &attributes))) return "";
    status_.subpictureDescription = DvdLanguageName(attributes.Language);
    return status_.subpictureDescription.c_str();
}

// The output string is left untouched when the path cannot be read.
bool CDvdMpcCore::GetDvdDrive(std::string& out)
{
    std::string path;
    if (!dvdInfo || !Succeeded(dvdInfo->GetDVDDirectory(&path))) return false;
    out = path;
    return true;
}

bool CDvdMpcCore::ChangeRegion()
{
    return false;
}

// ---- events ----

void CDvdMpcCore::RefreshTitleFields()
{
    // Each query stands alone, so one that fails keeps its old value while the rest are refreshed.
    // status_.title must already hold the new title, because the chapter count is asked for by
    // that number.
    uint32_t titles = 0;
    if (Succeeded(dvdInfo->GetDVDVolumeInfo(nullptr, nullptr, nullptr, &titles))) status_.titleCount = static_cast<int32_t>(titles);
    DVD_HMSF_TIMECODE total{};
    uint32_t flags = 0;
    if (Succeeded(dvdInfo->GetTotalTitleTime(&total, &flags))) status_.totalTime = PackHmsf(total);
    uint32_t chapters = 0;
    if (Succeeded(dvdInfo->GetNumberOfChapters(static_cast<uint32_t>(status_.title), &chapters))) {
        status_.chapterCount = static_cast<int32_t>(chapters);
    }
    uint32_t available = 0, current = 0;
    if (Succeeded(dvdInfo->GetCurrentAudio(&available, &current))) {
        status_.audioStreamCount = static_cast<int32_t>(available);
        status_.audioStream = static_cast<int32_t>(current);
    }
    ReadCurrentSubpicture();
    DVD_VideoAttributes video{};
    if (Succeeded(dvdInfo->GetCurrentVideoAttributes(&video))) {
        status_.videoWidth = video.ulSourceResolutionX;
        status_.videoHeight = video.ulSourceResolutionY;
        status_.aspectX = video.ulAspectX;
        status_.aspectY = video.ulAspectY;
        status_.frameRate = video.ulFrameRate;
    }
    DVD_AudioAttributes audio{};
    if (Succeeded(dvdInfo->GetAudioAttributes(DVD_STREAM_DATA_CURRENT, &audio))) {
        status_.audioChannels = audio.bNumberOfChannels;
        status_.audioFrequency = static_cast<int32_t>(audio.dwFrequency);
        status_.audioQuantization = audio.bQuantization;
    }
}

// The message is shown before the graph is stopped, and the callback hears of the error either
// way, including codes that have no text.
void CDvdMpcCore::ShowError(int32_t code)
{
    if (const char* text = ErrorText(code)) {
        if (showMessage) showMessage("Error", text);
        mediaControl->Stop();
        if (code == DVD_ERROR_InvalidDiscRegion) ChangeRegion();
    }
    callback->OnPlaybackError();
}

// A warning never stops the graph from here; playback is left to go on if it can.
void CDvdMpcCore::ShowWarning(int32_t code)
{
    if (const char* text = WarningText(code)) {
        if (showMessage) showMessage("Warning", text);
    }
    callback->OnPlaybackWarning();
}

// Empties the event queue without waiting, so one notification may deal with several events and a
// later one may find nothing left. Each event updates status_ first and calls the callback second,
// so the callback reads the new values.
int CDvdMpcCore::HandleGraphEvents()
{
    if (!mediaEvents) return 0;
    int32_t code = 0;
    intptr_t p1 = 0, p2 = 0;
    while (mediaEvents && mediaEvents->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        switch (code) {
        case EC_STEP_COMPLETE:
            stepReady = true;
            break;
        case EC_DVD_DOMAIN_CHANGE:
            status_.domain = static_cast<int32_t>(p1);
            // The time of the place left stands no more; the new place reports its own (a
            // title announced after its domain would otherwise show the old title's time).
            status_.currentTime = 0;
            PublishPlaying();
            switch (p1) {
            case DVD_DOMAIN_FirstPlay:
                status_.domainName = "FIRST PLAY";
                status_.inMenu = false;
                break;
            case DVD_DOMAIN_VideoManagerMenu:
                status_.domainName = "TOP MENU";
                status_.inMenu = true;
                break;
            case DVD_DOMAIN_VideoTitleSetMenu:
                status_.domainName = "VIDEO TITLESET MENU";
                status_.inMenu = true;
                break;
            case DVD_DOMAIN_Title:
                status_.domainName = "TITLE";
                status_.inMenu = false;
                break;
            case DVD_DOMAIN_Stop:
                status_.domainName = "STOP";
                status_.inMenu = false;
                break;
            // An unknown domain is named like a title, but inMenu keeps its last value.
            default:
                status_.domainName = "TITLE";
                break;
            }
            callback->OnDomainChanged(static_cast<uint32_t>(p1));
            break;
        case EC_DVD_TITLE_CHANGE:
            status_.title = static_cast<int32_t>(p1);
            // No time of the new title has been reported yet.
            status_.currentTime = 0;
            PublishPlaying();
            // The new title's counts, streams and picture format are fetched before
            // OnTitleChanged, so a listener can read them from status_ at once.
            RefreshTitleFields();
            callback->OnTitleChanged(static_cast<uint32_t>(p1));
            break;
        case EC_DVD_CHAPTER_START:
            status_.chapter = static_cast<int32_t>(p1);
            callback->OnChapterStarted(static_cast<uint32_t>(p1));
            break;
        case EC_DVD_AUDIO_STREAM_CHANGE:
            status_.audioStream = static_cast<int32_t>(p1);
            callback->OnAudioChanged();
            break;
        case EC_DVD_SUBPICTURE_STREAM_CHANGE:
            status_.subpictureStream = static_cast<int32_t>(p1);
            callback->OnSubpictureChanged();
            break;
        case EC_DVD_ANGLE_CHANGE:
            callback->OnAngleChanged();
            break;
        case EC_DVD_ANGLES_AVAILABLE:
            callback->OnAnglesAvailable();
            break;
        case EC_DVD_BUTTON_CHANGE:
            callback->OnButtonChanged();
            break;
        case EC_DVD_VALID_UOPS_CHANGE:
            callback->OnValidOperationsChanged();
            break;
        case EC_DVD_STILL_ON:
            // A zero p1 marks a still that waits for a menu button and cannot be ended by
            // StillOff. It is not recorded, so Play and ResumeStep do not try.
            if (p1) status_.stillOn = true;
            break;
        case EC_DVD_STILL_OFF:
            status_.stillOn = false;
            break;
        case EC_DVD_PLAYBACK_RATE_CHANGE:
            callback->OnRateChanged(static_cast<uint32_t>(p1));
            break;
        case EC_DVD_CURRENT_HMSF_TIME: {
            status_.currentTime = static_cast<uint32_t>(p1);
            DVD_HMSF_TIMECODE total{};
            uint32_t flags = 0;
            if (Succeeded(dvdInfo->GetTotalTitleTime(&total, &flags))) status_.totalTime = PackHmsf(total);
            callback->OnTimeChanged();
            break;
        }
        case EC_DVD_NO_FP_PGC:
            // A disc without a first-play program has nothing to begin with by itself, so the
            // first title is started instead.
            dvdControl->PlayTitle(1, DVD_CMD_FLAG_None, nullptr);
            break;
        case EC_DVD_PARENTAL_LEVEL_CHANGE: {
            char text[128];
            std::snprintf(text, sizeof text, "Accept Parental Level Change Request to level %d?", static_cast<int>(p1));
            // The graph is answered in every case; when no question handler is set, the answer is
            // a refusal.
            dvdControl->AcceptParentalLevelChange(askYesNo && askYesNo("Accept Change?", text));
            break;
        }
        case EC_DVD_ERROR:
            ShowError(static_cast<int32_t>(p1));
            break;
        case EC_DVD_WARNING:
            ShowWarning(static_cast<int32_t>(p1));
            break;
        default:
            break;
        }
        // Freed only after the handlers above have finished with p1 and p2.
        if (mediaEvents) mediaEvents->FreeEventParams(code, p1, p2);
    }
    return 0;
}

void CDvdMpcCore::PublishPlaying()
{
    // Copies for CurrentTitle to fall back on when the disc cannot be asked. On a domain change
    // the title is still the earlier one; the title event that follows publishes again.
    playingTitle_ = status_.title;
    playingDomain_ = status_.domain;
}

// ---- menu buttons and the disc's state ----

bool CDvdMpcCore::CurrentButton(uint32_t& available, uint32_t& current)
{
    // Both outputs are cleared first, so a failed query leaves zeros and not stale numbers.
    available = current = 0;
    return HasGraph() && Succeeded(dvdInfo->GetCurrentButton(&available, &current));
}

// The highlighted button of a menu that has one.
bool CDvdMpcCore::ActivateHighlightedButton()
{
    uint32_t available = 0, current = 0;
    // Buttons count from 1, so a current value of 0 means none is highlighted and there is nothing
    // to activate.
    if (!CurrentButton(available, current) || available == 0 || current < 1) return false;
    return Succeeded(dvdControl->ActivateButton());
}

bool CDvdMpcCore::SelectRelativeButton(DVD_RELATIVE_BUTTON direction)
{
    return HasGraph() && Succeeded(dvdControl->SelectRelativeButton(direction));
}

// The graph takes 16-bit coordinates, so both values must lie between -32768 and 32767.
bool CDvdMpcCore::SelectButtonAt(int x, int y)
{
    return HasGraph() && Succeeded(dvdControl->SelectAtPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

bool CDvdMpcCore::ActivateButtonAt(int x, int y)
{
    return HasGraph() && Succeeded(dvdControl->ActivateAtPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

// The feed goes straight to the current graph and is not remembered: a call before Open has no
// effect, and a new graph must be given its feed again. The same holds for the packet tap and the
// converting, copying and hold switches below.
void CDvdMpcCore::SetDataFeed(IDataFeed* feed)
{
    if (graph_) graph_->SetDataFeed(feed);
}

void CDvdMpcCore::SetPacketTap(IPacketFeed* feed, std::vector<TappedStream> streams)
{
    if (graph_) graph_->SetPacketTap(feed, std::move(streams));
}

// The disc belongs to the graph, so the pointer must not be kept past the next Open or the end of
// the core.
const DvdDisc* CDvdMpcCore::Disc() const
{
    return graph_ ? &graph_->Disc() : nullptr;
}

void CDvdMpcCore::SetConverting(bool converting)
{
    if (graph_) graph_->SetConverting(converting);
}

void CDvdMpcCore::SetCopying(bool copying)
{
    if (graph_) graph_->SetCopying(copying);
}

void CDvdMpcCore::HoldDelivery(bool hold)
{
    if (graph_) graph_->HoldDelivery(hold);
}

DVD_READ_DAMAGE CDvdMpcCore::ReadDamage() const
{
    // These starting values are the answer when there is no graph to ask.
    DVD_READ_DAMAGE damage{0, 0, -1, 0, 0, 0};
    if (dvdInfo) dvdInfo->GetReadDamage(&damage);
    return damage;
}

// Asks for chapters from 1 upwards until the disc refuses one, so entry 0 is the start of chapter
// 1. An unknown title or a missing graph gives an empty list.
std::vector<int64_t> CDvdMpcCore::ChapterStarts90k(uint32_t title) const
{
    std::vector<int64_t> starts;
    int64_t start = 0;
    for (uint32_t chapter = 1; dvdInfo && Succeeded(dvdInfo->GetChapterStart(title, chapter, &start)); ++chapter) {
        starts.push_back(start);
    }
    return starts;
}

// True only when the title was examined and both kinds were found; a failed query counts as no.
bool CDvdMpcCore::MixesFilmAndVideo(uint32_t title) const
{
    bool film = false;
    bool video = false;
    return dvdInfo && Succeeded(dvdInfo->GetTitlePictureKinds(title, &film, &video)) && film && video;
}

// Returns 0 whenever playback is outside a title, such as in a menu. The disc is asked first and
// both queries must succeed; otherwise the values last published by the events are used.
int32_t CDvdMpcCore::CurrentTitle() const
{
    DVD_DOMAIN domain{};
    DVD_PLAYBACK_LOCATION2 location{};
    if (dvdInfo && Succeeded(dvdInfo->GetCurrentDomain(&domain)) && Succeeded(dvdInfo->GetCurrentLocation(&location))) {
        return domain == DVD_DOMAIN_Title ? static_cast<int32_t>(location.TitleNum) : 0;
    }
    return playingDomain_ == DVD_DOMAIN_Title ? playingTitle_.load() : 0;
}

// Returning true keeps an event from the host, returning false lets the host handle it too.
// Resizes and mouse presses are therefore only observed, while closing and graph notifications end
// here.
bool CDvdMpcCore::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != hostWindow) return false;
    // Compared as an integer because the graph's notification is a custom event number, not one of
    // Qt's named types.
    switch (static_cast<int>(event->type())) {
    case QEvent::Resize:
        if (videoWindow) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            videoWindow->SetWindowPosition(0, 0, size.width(), size.height());
        }
        return false;
    case QEvent::Close:
        callback->OnVideoWindowClose();
        // The window stays open; what closing means is left to the callback, which has already
        // been told.
        event->ignore();
        return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) callback->OnVideoRightClick();
        return false;
    case WM_DVD_GRAPH_EVENT:
        HandleGraphEvents();
        return true;
    default:
        return false;
    }
}

// Receives the notifications when there is no host window, since AttachVideoWindow then names the
// core itself as their target.
void CDvdMpcCore::customEvent(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_DVD_GRAPH_EVENT)) HandleGraphEvents();
}

}  // namespace quarn
