#pragma once

// The interfaces of our DVD playback graph, with the operations the playback core uses. Every
// interface shares the graph's reference count: AddRef and Release on any of them count for the
// whole graph, which deletes itself when the count reaches zero. Unless said otherwise the
// operations are called on the GUI thread and return a result code (DvdTypes.h).

#include <cstdint>
#include <string>

#include "media/graph/DvdTypes.h"

class QObject;
class QObject;

namespace quarn {

class CBaseReferenceClock;

class IGraphUnknown {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IGraphUnknown() = default;
};

// A navigator command's progress (menus wait for it).
class IDvdCmd : public virtual IGraphUnknown {
public:
    virtual HRESULT WaitForStart() = 0;
    virtual HRESULT WaitForEnd() = 0;
};

class IMediaControl : public virtual IGraphUnknown {
public:
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
};

class IMediaEventEx : public virtual IGraphUnknown {
public:
    // Takes the next event; with a time-out of 0 it never blocks. E_ABORT when there is none.
    virtual HRESULT GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs) = 0;
    virtual HRESULT FreeEventParams(int32_t code, intptr_t param1, intptr_t param2) = 0;
    // New events are announced by posting a QEvent of eventType to window (nullptr: no posts).
    virtual HRESULT SetNotifyWindow(QObject* window, int32_t eventType, intptr_t instance) = 0;
};

class IVideoWindow : public virtual IGraphUnknown {
public:
    // The widget the pictures are shown in (nullptr: none).
    virtual HRESULT put_Owner(QObject* owner) = 0;
    virtual HRESULT SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
};

class IDvdControl2 : public virtual IGraphUnknown {
public:
    virtual HRESULT SetOption(DVD_OPTION_FLAG flag, bool on) = 0;
    // How interlaced and telecined pictures are shown and delivered, from the next picture on.
    virtual HRESULT SetDeinterlace(DVD_DEINTERLACE mode) = 0;
    // Streams the user chose, kept in force over the disc's own commands in the title domain
    // (a title's pre-commands, its cell commands): audio -1 leaves the audio to the disc;
    // subpicture -2 leaves the subpictures to the disc, -1 keeps them off, else that stream on.
    virtual HRESULT HoldStreams(int32_t audio, int32_t subpicture) = 0;
    virtual HRESULT PlayTitle(uint32_t title, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT PlayChapterInTitle(uint32_t title, uint32_t chapter, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT PlayChapter(uint32_t chapter, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT PlayAtTime(const DVD_HMSF_TIMECODE* time, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT PlayNextChapter(uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT PlayPrevChapter(uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT PlayForwards(double speed, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT PlayBackwards(double speed, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT Pause(bool on) = 0;
    virtual HRESULT StillOff() = 0;
    virtual HRESULT ShowMenu(DVD_MENU_ID menu, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT Resume(uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT SelectAudioStream(uint32_t stream, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT SelectSubpictureStream(uint32_t stream, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT SetSubpictureState(bool on, uint32_t flags, IDvdCmd** command) = 0;
    virtual HRESULT SelectButton(uint32_t button) = 0;
    virtual HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON direction) = 0;
    virtual HRESULT ActivateButton() = 0;
    // Positions in pixels of the owner widget.
    virtual HRESULT SelectAtPosition(int32_t x, int32_t y) = 0;
    virtual HRESULT ActivateAtPosition(int32_t x, int32_t y) = 0;
    virtual HRESULT AcceptParentalLevelChange(bool accept) = 0;
};

class IDvdInfo2 : public virtual IGraphUnknown {
public:
    virtual HRESULT GetCurrentDomain(DVD_DOMAIN* domain) = 0;
    // The title and chapter of the pictures delivered last; safe from any thread.
    virtual HRESULT GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location) = 0;
    virtual HRESULT GetDVDVolumeInfo(uint32_t* volumes, uint32_t* volume, int32_t* side, uint32_t* titles) = 0;
    virtual HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* time, uint32_t* timeCodeFlags) = 0;
    virtual HRESULT GetNumberOfChapters(uint32_t title, uint32_t* chapters) = 0;
    // Where a chapter (from 1) starts in its title, in 90 kHz units.
    virtual HRESULT GetChapterStart(uint32_t /*title*/, uint32_t /*chapter*/, int64_t* /*start90k*/) { return E_NOTIMPL; }
    // Whether a title holds film stored with repeat-field flags, and pictures of their own
    // frame period (video), from a sample of its picture headers.
    virtual HRESULT GetTitlePictureKinds(uint32_t /*title*/, bool* /*film*/, bool* /*video*/) { return E_NOTIMPL; }
    virtual HRESULT GetCurrentAudio(uint32_t* available, uint32_t* current) = 0;
    virtual HRESULT GetCurrentSubpicture(uint32_t* available, uint32_t* current, int32_t* disabled) = 0;
    virtual HRESULT GetCurrentVideoAttributes(DVD_VideoAttributes* attributes) = 0;
    virtual HRESULT GetAudioAttributes(uint32_t stream, DVD_AudioAttributes* attributes) = 0;
    virtual HRESULT GetSubpictureAttributes(uint32_t stream, DVD_SubpictureAttributes* attributes) = 0;
    virtual HRESULT GetCurrentButton(uint32_t* available, uint32_t* current) = 0;
    virtual HRESULT GetDVDDirectory(std::string* path) = 0;
    // What could not be read since the graph was built; safe from any thread.
    virtual HRESULT GetReadDamage(DVD_READ_DAMAGE* damage) = 0;
};

class IVideoFrameStep : public virtual IGraphUnknown {
public:
    // Shows the next frames pictures and then pauses; EC_STEP_COMPLETE follows.
    virtual HRESULT Step(uint32_t frames, void* reserved) = 0;
};

class IMediaFilter : public virtual IGraphUnknown {
public:
    // The clock the renderers pace themselves by; the caller keeps it alive while the graph uses it.
    virtual HRESULT SetSyncSource(CBaseReferenceClock* clock) = 0;
};

class IBasicAudio : public virtual IGraphUnknown {
public:
    // Hundredths of a decibel, -10000 (silent) .. 0.
    virtual HRESULT put_Volume(int32_t volume) = 0;
    virtual HRESULT get_Volume(int32_t* volume) = 0;
};

}  // namespace quarn
