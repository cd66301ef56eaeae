// The graph's DVD commands (IDvdControl2): each is run on the reader thread by Command.

#include "media/graph/DvdGraph.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <dvdnav/dvdnav.h>
}

#include "media/clock/CBaseReferenceClock.h"

extern "C" dvdnav_status_t dvdnav_jump_to_sector_by_time(dvdnav_t* self, uint64_t time_in_pts_ticks,
                                                         int32_t origin);

namespace quarn {

namespace {

// How far before a time a jump aims, in 90 kHz units.
constexpr int64_t kSeekLead90k = 90000;

}  // namespace

// ---- IDvdControl2 ----

HRESULT DvdGraph::SetOption(DVD_OPTION_FLAG flag, bool on)
{
    switch (flag) {
    case DVD_ResetOnStop:
        resetOnStop_ = on;
        return S_OK;
    case DVD_NotifyParentalLevelChange:
    case DVD_HMSF_TimeCodeEvents:
        return S_OK;  // time events are always HMSF; discs here carry no parental levels
    }
    return E_INVALIDARG;
}

HRESULT DvdGraph::SetDeinterlace(DVD_DEINTERLACE mode)
{
    if (mode != DVD_Deinterlace_Auto && mode != DVD_Deinterlace_On && mode != DVD_Deinterlace_Off) return E_INVALIDARG;
    deinterlace_ = mode;
    return S_OK;
}

HRESULT DvdGraph::SetDeliveryHeight(int32_t height)
{
    if (height < 0) return E_INVALIDARG;
    deliveryHeight_ = height;
    return S_OK;
}

HRESULT DvdGraph::HoldStreams(int32_t audio, int32_t subpicture)
{
    if (audio < -1 || audio > 7 || subpicture < -2 || subpicture > 31) return E_INVALIDARG;
    return Command([this, audio, subpicture](dvdnav_s*) {
        heldAudio_ = audio;
        heldSpu_ = subpicture;
        KeepHeldStreams();
        return S_OK;
    });
}

namespace {

HRESULT Status(dvdnav_status_t status)
{
    return status == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
}

// The navigation packet in force when its menu has buttons (a highlight), else null.
pci_t* MenuButtons(dvdnav_s* nav)
{
    pci_t* pci = dvdnav_get_current_nav_pci(nav);
    return pci && pci->hli.hl_gi.hli_ss != 0 ? pci : nullptr;
}

user_ops_t RestrictionsOf(dvdnav_s* nav, bool known)
{
    return known ? dvdnav_get_restrictions(nav) : user_ops_t{};
}

// Runs a navigation command in the title domain. The navigator runs a command only together
// with a button number; the highlighted one keeps the highlight register as it is.
HRESULT RunNavCommand(dvdnav_s* nav, vm_cmd_t command)
{
    int32_t button = 0;
    dvdnav_get_current_highlight(nav, &button);
    return Status(dvdnav_button_activate_cmd(nav, button > 0 ? button : 1, &command));
}

}  // namespace

// The user operations the disc prohibits where the reading stands. After the reading gave up
// or read a garbled navigation packet they are that packet's garbage (any bit may be set), and
// would keep an intact title from being played: none are prohibited then.
bool DvdGraph::RestrictionsKnown() const
{
    return !atStop_ && !lastNavGarbled_;
}

HRESULT DvdGraph::PlayTitle(uint32_t title, uint32_t, IDvdCmd**)
{
    if (title < 1 || static_cast<int>(title) > disc_.TitleCount()) return E_INVALIDARG;
    return Navigate([this, title](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).title_play) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_title_play(nav, static_cast<int32_t>(title)));
    });
}

HRESULT DvdGraph::PlayChapterInTitle(uint32_t title, uint32_t chapter, uint32_t, IDvdCmd**)
{
    const DvdTitleFacts* facts = disc_.Title(static_cast<int>(title));
    if (!facts || chapter < 1 || static_cast<int>(chapter) > facts->chapters) return E_INVALIDARG;
    return Navigate([this, title, chapter](dvdnav_s* nav) {
        const user_ops_t restrictions = RestrictionsOf(nav, RestrictionsKnown());
        if (restrictions.title_play || restrictions.chapter_search_or_play) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_part_play(nav, static_cast<int32_t>(title), static_cast<int32_t>(chapter)));
    });
}

HRESULT DvdGraph::PlayChapter(uint32_t chapter, uint32_t, IDvdCmd**)
{
    return Navigate([this, chapter](dvdnav_s* nav) {
        if (!dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
        int32_t title = 0;
        int32_t part = 0;
        dvdnav_current_title_info(nav, &title, &part);
        const DvdTitleFacts* facts = disc_.Title(title);
        if (!facts || chapter < 1 || static_cast<int>(chapter) > facts->chapters) return E_INVALIDARG;
        if (RestrictionsOf(nav, RestrictionsKnown()).chapter_search_or_play) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_part_play(nav, title, static_cast<int32_t>(chapter)));
    });
}

HRESULT DvdGraph::PlayAtTime(const DVD_HMSF_TIMECODE* time, uint32_t, IDvdCmd**)
{
    if (!time) return E_POINTER;
    const int64_t target90k =
        (time->bHours * 3600LL + time->bMinutes * 60LL + time->bSeconds) * 90000LL;
    return Navigate([this, target90k](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).time_or_chapter_search) return VFW_E_DVD_OPERATION_INHIBITED;
        return JumpInTitle(nav, target90k);
    });
}

HRESULT DvdGraph::JumpInTitle(dvdnav_s* nav, int64_t target90k)
{
    if (!dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
    int32_t title = 0;
    int32_t part = 0;
    dvdnav_current_title_info(nav, &title, &part);
    const DvdTitleFacts* facts = disc_.Title(title);
    if (!facts || target90k < 0 || target90k >= facts->duration90k) return E_INVALIDARG;
    // The time map only finds a VOBU near the time, sometimes after it: the jump aims a little
    // earlier, the reader checks where it landed (and aims earlier again when it is still too
    // late), and the pictures before the time are decoded but not delivered.
    const int64_t from = std::max<int64_t>(0, target90k - kSeekLead90k);
    if (!JumpToTitleTime(nav, title, from)) return E_FAIL;
    seekCheck_ = {true, target90k, from, 0};
    pendingSeek90k_ = target90k;
    return S_OK;
}

// From 0 the title's first chapter, which starts exactly there; else the time map.
bool DvdGraph::JumpToTitleTime(dvdnav_s* nav, int title, int64_t time90k)
{
    if (time90k <= 0 && dvdnav_part_play(nav, title, 1) == DVDNAV_STATUS_OK) return true;
    return dvdnav_jump_to_sector_by_time(nav, static_cast<uint64_t>(time90k), 0) == DVDNAV_STATUS_OK ||
           dvdnav_time_search(nav, static_cast<uint64_t>(time90k)) == DVDNAV_STATUS_OK;
}

// Backward scanning: every half second of wall time the reader jumps back by the scan speed's
// worth of title time (plus the half second played since), so the picture runs backwards in steps.
void DvdGraph::ScanBackwards()
{
    const double speed = backwards_;
    if (speed <= 0 || !running_ || stillActive_ || dvdPaused_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastBackStep_ < std::chrono::milliseconds(500)) return;
    lastBackStep_ = now;
    const int64_t shown = presentedTitleTime90k_;
    if (shown < 0) return;
    int64_t target = shown - static_cast<int64_t>((speed + 1.0) * 0.5 * 90000);
    const bool atStart = target <= 0;
    if (atStart) target = 0;
    // The start is the first chapter's start: a time search there can be lost while the last
    // jump still settles. A jump the navigator cannot make yet is tried again at the next step;
    // only one that reached the start ends the scan.
    HRESULT jumped = E_FAIL;
    if (atStart) {
        int32_t title = 0;
        int32_t part = 0;
        if (dvdnav_current_title_info(nav_, &title, &part) == DVDNAV_STATUS_OK && title > 0) {
            jumped = Status(dvdnav_part_play(nav_, title, 1));
        }
    } else {
        jumped = JumpInTitle(nav_, target);
    }
    if (!Succeeded(jumped)) return;
    AfterJump(nav_);
    if (atStart) {
        // At the title's start: play on forwards.
        backwards_ = 0;
        PostEvent(EC_DVD_PLAYBACK_RATE_CHANGE, 10000, 0);
    }
}

HRESULT DvdGraph::PlayNextChapter(uint32_t, IDvdCmd**)
{
    return Navigate([this](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).next_pg_search) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_next_pg_search(nav));
    });
}

HRESULT DvdGraph::PlayPrevChapter(uint32_t, IDvdCmd**)
{
    return Navigate([this](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).prev_or_top_pg_search) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_prev_pg_search(nav));
    });
}

HRESULT DvdGraph::PlayForwards(double speed, uint32_t, IDvdCmd**)
{
    if (!(speed > 0) || speed > 16) return E_INVALIDARG;
    backwards_ = 0;
    {
        std::lock_guard lock(clockMutex_);
        // Keep the picture on screen where it is: re-base so the stream continues from now.
        if (clock_) {
            const int64_t now = clock_->GetTime();
            const double old = rate_;
            const int64_t streamNow = static_cast<int64_t>((now - baseTime_) * old);
            baseTime_ = now - static_cast<int64_t>(streamNow / speed);
        }
        rate_ = speed;
    }
    clockChanged_.notify_all();
    PostEvent(EC_DVD_PLAYBACK_RATE_CHANGE, static_cast<intptr_t>(std::lround(speed * 10000)), 0);
    return S_OK;
}

HRESULT DvdGraph::PlayBackwards(double speed, uint32_t, IDvdCmd**)
{
    if (!(speed > 0) || speed > 16) return E_INVALIDARG;
    {
        std::lock_guard lock(presentedMutex_);
        if (presented_.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
    }
    const HRESULT result = PlayForwards(1.0, 0, nullptr);
    if (!Succeeded(result)) return result;
    backwards_ = speed;
    PostEvent(EC_DVD_PLAYBACK_RATE_CHANGE, -static_cast<intptr_t>(std::lround(speed * 10000)), 0);
    return S_OK;
}

HRESULT DvdGraph::Pause(bool on)
{
    {
        std::lock_guard lock(clockMutex_);
        const int64_t now = clock_ ? clock_->GetTime() : 0;
        if (on && pausedAt_ < 0) {
            pausedAt_ = now;
        } else if (!on && pausedAt_ >= 0) {
            baseTime_ += now - pausedAt_;
            pausedAt_ = -1;
        }
    }
    dvdPaused_ = on;
    clockChanged_.notify_all();
    return S_OK;
}

HRESULT DvdGraph::StillOff()
{
    return Command([this](dvdnav_s* nav) {
        if (!stillActive_) return E_FAIL;
        dvdnav_still_skip(nav);
        stillActive_ = false;
        // What follows the still starts after the time it was shown.
        const auto shown = std::chrono::steady_clock::now() - stillSince_;
        timelineEnd90k_ += std::chrono::duration_cast<std::chrono::microseconds>(shown).count() * 9 / 100;
        PostEvent(EC_DVD_STILL_OFF, 0, 0);
        return S_OK;
    });
}

HRESULT DvdGraph::ShowMenu(DVD_MENU_ID menu, uint32_t, IDvdCmd**)
{
    return Navigate([menu](dvdnav_s* nav) {
        return Status(dvdnav_menu_call(nav, static_cast<DVDMenuID_t>(menu)));
    });
}

HRESULT DvdGraph::Resume(uint32_t, IDvdCmd**)
{
    return Navigate([this](dvdnav_s* nav) {
        if (dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
        return Status(dvdnav_menu_call(nav, DVD_MENU_Escape));
    });
}

// Sets the held streams again (SetSTN, as the user's own choice does): the disc's commands may
// have changed them without the navigator announcing it yet, and setting them as they are
// changes nothing. In a title that lacks a held stream the disc's choice stands.
void DvdGraph::KeepHeldStreams()
{
    if (heldAudio_ < 0 && heldSpu_ < -1) return;
    if (!nav_ || !dvdnav_is_domain_vts(nav_)) return;
    const DvdTitleFacts* title = ReaderTitle();
    if (!title) return;
    uint8_t audio = 0;
    uint8_t subpicture = 0;
    if (heldAudio_ >= 0 && title->HasAudio(heldAudio_)) audio = static_cast<uint8_t>(0x80 | heldAudio_);
    if (heldSpu_ == -1) {
        subpicture = static_cast<uint8_t>(0x80 | (readerSpu_ < 0 ? 0 : readerSpu_));
    } else if (heldSpu_ >= 0 && title->HasSubpicture(heldSpu_)) {
        subpicture = static_cast<uint8_t>(0x80 | 0x40 | heldSpu_);
    }
    if (!audio && !subpicture) return;
    if (!Succeeded(RunNavCommand(nav_, {{0x51, 0, 0, audio, subpicture, 0, 0, 0}}))) return;
    if (audio) {
        chosenAudio_ = heldAudio_;
        selectedAudio_ = heldAudio_;
        ChooseAudio(heldAudio_, title->audioPhysical[heldAudio_]);
    }
    if (subpicture) {
        const int stream = subpicture & 0x1f;
        const bool on = subpicture & 0x40;
        if (on) {
            const int physical = dvdnav_get_spu_logical_stream(nav_, static_cast<uint8_t>(stream));
            if (physical >= 0) spuPhysical_ = physical & 0x1f;
        }
        SubpicturesChanged(stream, on);
    }
}

HRESULT DvdGraph::SelectAudioStream(uint32_t stream, uint32_t, IDvdCmd**)
{
    if (stream > 7) return E_INVALIDARG;
    return Command([this, stream](dvdnav_s* nav) {
        if (!dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
        const DvdTitleFacts* title = ReaderTitle();
        if (!title || !title->HasAudio(static_cast<int>(stream))) return E_INVALIDARG;
        if (RestrictionsOf(nav, RestrictionsKnown()).audio_stream_change) return VFW_E_DVD_OPERATION_INHIBITED;
        // SetSTN: audio stream number with its "set" bit; the subpicture left alone.
        const HRESULT result = RunNavCommand(nav, {{0x51, 0, 0, static_cast<uint8_t>(0x80 | stream), 0, 0, 0, 0}});
        if (Succeeded(result)) {
            chosenAudio_ = static_cast<int>(stream);
            selectedAudio_ = static_cast<int>(stream);
            // The packets read from here on are the new stream's.
            ChooseAudio(static_cast<int>(stream), title->audioPhysical[stream]);
        }
        return result;
    });
}

HRESULT DvdGraph::SelectSubpictureStream(uint32_t stream, uint32_t, IDvdCmd**)
{
    if (stream > 31) return E_INVALIDARG;
    return Command([this, stream](dvdnav_s* nav) {
        if (!dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
        const DvdTitleFacts* title = ReaderTitle();
        if (!title || !title->HasSubpicture(static_cast<int>(stream))) return E_INVALIDARG;
        if (RestrictionsOf(nav, RestrictionsKnown()).subpic_stream_change) return VFW_E_DVD_OPERATION_INHIBITED;
        const uint8_t on = readerSpuOn_ ? 0x40 : 0;
        const HRESULT result = RunNavCommand(nav, {{0x51, 0, 0, 0, static_cast<uint8_t>(0x80 | on | stream), 0, 0, 0}});
        if (Succeeded(result)) {
            const int physical = dvdnav_get_spu_logical_stream(nav, static_cast<uint8_t>(stream));
            if (physical >= 0) spuPhysical_ = physical & 0x1f;
            SubpicturesChanged(static_cast<int>(stream), readerSpuOn_);
        }
        return result;
    });
}

HRESULT DvdGraph::SetSubpictureState(bool on, uint32_t, IDvdCmd**)
{
    return Command([this, on](dvdnav_s* nav) {
        if (!dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
        const int stream = readerSpu_ < 0 ? 0 : readerSpu_;
        const HRESULT result =
            RunNavCommand(nav, {{0x51, 0, 0, 0, static_cast<uint8_t>(0x80 | (on ? 0x40 : 0) | stream), 0, 0, 0}});
        if (Succeeded(result)) SubpicturesChanged(stream, on);
        return result;
    });
}

HRESULT DvdGraph::SelectButton(uint32_t button)
{
    return Command([this, button](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        const HRESULT result = Status(dvdnav_button_select(nav, pci, static_cast<int32_t>(button)));
        ReportButtons();
        return result;
    });
}

HRESULT DvdGraph::SelectRelativeButton(DVD_RELATIVE_BUTTON direction)
{
    return Command([this, direction](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        HRESULT result = E_INVALIDARG;
        switch (direction) {
        case DVD_Relative_Upper: result = Status(dvdnav_upper_button_select(nav, pci)); break;
        case DVD_Relative_Lower: result = Status(dvdnav_lower_button_select(nav, pci)); break;
        case DVD_Relative_Left: result = Status(dvdnav_left_button_select(nav, pci)); break;
        case DVD_Relative_Right: result = Status(dvdnav_right_button_select(nav, pci)); break;
        }
        ReportButtons();
        return result;
    });
}

HRESULT DvdGraph::ActivateButton()
{
    return Navigate([this](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        return Status(dvdnav_button_activate(nav, pci));
    });
}

HRESULT DvdGraph::SelectAtPosition(int32_t x, int32_t y)
{
    ToPicture(x, y);
    return Command([this, x, y](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        const HRESULT result = Status(dvdnav_mouse_select(nav, pci, x, y));
        ReportButtons();
        return result;
    });
}

HRESULT DvdGraph::ActivateAtPosition(int32_t x, int32_t y)
{
    ToPicture(x, y);
    return Navigate([x, y](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        return Status(dvdnav_mouse_activate(nav, pci, x, y));
    });
}

HRESULT DvdGraph::AcceptParentalLevelChange(bool)
{
    return S_OK;
}

// The register the command set is what the navigator reports next: keep the reader's view in
// step, so a second command right after builds on the first.
void DvdGraph::SubpicturesChanged(int stream, bool on)
{
    if (stream == readerSpu_ && on == readerSpuOn_) return;
    readerSpu_ = stream;
    readerSpuOn_ = on;
    chosenSpu_ = stream;
    chosenSpuOn_ = on ? 1 : 0;
    PushEvent(EC_DVD_SUBPICTURE_STREAM_CHANGE, stream, on ? 1 : 0);
}

}  // namespace quarn
