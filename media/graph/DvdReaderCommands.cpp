// The reader's navigator commands: each runs on the reader thread (Command), the caller waits.

#include "media/graph/DvdReader.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <dvdnav/dvdnav.h>
}

extern "C" dvdnav_status_t dvdnav_jump_to_sector_by_time(dvdnav_t* self, uint64_t time_in_pts_ticks,
                                                         int32_t origin);

namespace quarn {

namespace {

// How far before a time a jump aims, in 90 kHz units.
constexpr int64_t kSeekLead90k = 90000;

constexpr auto kCommandTimeout = std::chrono::seconds(10);

}  // namespace

HRESULT DvdReader::Command(std::function<HRESULT(dvdnav_s*)> fn, bool jump)
{
    std::packaged_task<HRESULT(dvdnav_s*)> task(std::move(fn));
    std::future<HRESULT> result = task.get_future();
    {
        std::lock_guard lock(commandMutex_);
        commands_.push_back({std::move(task), jump});
        commandPending_ = true;
    }
    videoQueue_.Interrupt();
    audioQueue_.Interrupt();
    context_.clock.Wake();
    if (result.wait_for(kCommandTimeout) != std::future_status::ready) return E_FAIL;
    return result.get();
}

HRESULT DvdReader::Navigate(std::function<HRESULT(dvdnav_s*)> fn)
{
    return Command([this, fn = std::move(fn)](dvdnav_s* nav) {
        const HRESULT result = fn(nav);
        if (Succeeded(result)) AfterJump(nav);
        return result;
    }, true);
}

void DvdReader::AfterJump(dvdnav_s* nav)
{
    // Some jumps leave the navigator reporting the still it held before. A skip would clear it
    // but also pass over the next still (a menu's); an activation without a button and without
    // a command only clears it.
    vm_cmd_t nothing{};
    dvdnav_button_activate_cmd(nav, 0, &nothing);
    if (stillActive_) context_.events.Post(EC_DVD_STILL_OFF, 0, 0);
    Flush();
    skippedDamage_ = false;
    {
        // The time a jump aims at applies to the pictures after this flush (none: any other jump).
        std::lock_guard lock(context_.seekMutex);
        context_.seekTarget90k = pendingSeek90k_;
        context_.audioSeekTarget90k = pendingSeek90k_;
        context_.seekGeneration = context_.generation;
    }
    if (pendingSeek90k_ < 0) seekCheck_ = {};
    // Damage met right after the jump begins where the jump landed, not where reading was.
    readEnd90k_ = seekCheck_.active ? seekCheck_.from90k : -1;
    damageFrom90k_ = -1;
    pendingSeek90k_ = -1;
    stillActive_ = false;
    atStop_ = false;
}

// ---- run and stop ----

HRESULT DvdReader::Run()
{
    return Command([this](dvdnav_s*) {
        atStop_ = false;
        return S_OK;
    });
}

HRESULT DvdReader::Stop()
{
    return Command([this](dvdnav_s* nav) {
        Flush(true);
        context_.clock.RestartDelivered();  // the next Run starts the clock's stream again
        stillActive_ = false;
        if (resetOnStop_) {
            // The title read is left: its streams end (after the flush, so the end stays).
            if (readerDomain_ == DVD_DOMAIN_Title && readerTitle_ > 0) PushStreamEnds();
            // The next Run starts the disc again from its first-play program.
            dvdnav_stop(nav);
            dvdnav_reset(nav);
            dvdnav_set_readahead_flag(nav, 0);
            dvdnav_set_PGC_positioning_flag(nav, 1);
            readerDomain_ = 0;
            readerTitle_ = readerChapter_ = 0;
            readerAudio_ = readerSpu_ = selectedAudio_ = -1;
            context_.chosenAudio = context_.chosenSpu = context_.chosenSpuOn = -1;
            reportedButtons_ = reportedButton_ = 0;
            tieNext_ = true;
            context_.events.Post(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop, 0);
            std::lock_guard lock(context_.presentedMutex);
            context_.presented = Presented{};
        }
        return S_OK;
    });
}

HRESULT DvdReader::Nudge()
{
    return Command([](dvdnav_s*) { return S_OK; });
}

DVD_READ_DAMAGE DvdReader::Damage() const
{
    DVD_READ_DAMAGE damage{};
    std::lock_guard lock(damageMutex_);
    damage.skippedSectors = skippedSectors_;
    damage.lost90k = lost90k_;
    damage.firstTitleTime90k = damageTitleTime90k_;
    damage.giveUps = giveUps_;
    damage.title = damageTitle_;
    damage.readStops = readStops_;
    damage.garbledNavPacks = garbledNavPacks_;
    damage.misplacedPackets = misplacedPackets_;
    return damage;
}

// ---- the navigator's commands ----

HRESULT DvdReader::HoldStreams(int32_t audio, int32_t subpicture)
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
bool DvdReader::RestrictionsKnown() const
{
    return !atStop_ && !lastNavGarbled_;
}

HRESULT DvdReader::PlayTitle(uint32_t title)
{
    if (title < 1 || static_cast<int>(title) > context_.disc.TitleCount()) return E_INVALIDARG;
    return Navigate([this, title](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).title_play) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_title_play(nav, static_cast<int32_t>(title)));
    });
}

HRESULT DvdReader::PlayChapterInTitle(uint32_t title, uint32_t chapter)
{
    const DvdTitleFacts* facts = context_.disc.Title(static_cast<int>(title));
    if (!facts || chapter < 1 || static_cast<int>(chapter) > facts->chapters) return E_INVALIDARG;
    return Navigate([this, title, chapter](dvdnav_s* nav) {
        const user_ops_t restrictions = RestrictionsOf(nav, RestrictionsKnown());
        if (restrictions.title_play || restrictions.chapter_search_or_play) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_part_play(nav, static_cast<int32_t>(title), static_cast<int32_t>(chapter)));
    });
}

HRESULT DvdReader::PlayChapter(uint32_t chapter)
{
    return Navigate([this, chapter](dvdnav_s* nav) {
        if (!dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
        int32_t title = 0;
        int32_t part = 0;
        dvdnav_current_title_info(nav, &title, &part);
        const DvdTitleFacts* facts = context_.disc.Title(title);
        if (!facts || chapter < 1 || static_cast<int>(chapter) > facts->chapters) return E_INVALIDARG;
        if (RestrictionsOf(nav, RestrictionsKnown()).chapter_search_or_play) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_part_play(nav, title, static_cast<int32_t>(chapter)));
    });
}

HRESULT DvdReader::PlayAtTime(int64_t target90k)
{
    return Navigate([this, target90k](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).time_or_chapter_search) return VFW_E_DVD_OPERATION_INHIBITED;
        return JumpInTitle(nav, target90k);
    });
}

HRESULT DvdReader::JumpInTitle(dvdnav_s* nav, int64_t target90k)
{
    if (!dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
    int32_t title = 0;
    int32_t part = 0;
    dvdnav_current_title_info(nav, &title, &part);
    const DvdTitleFacts* facts = context_.disc.Title(title);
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
bool DvdReader::JumpToTitleTime(dvdnav_s* nav, int title, int64_t time90k)
{
    if (time90k <= 0 && dvdnav_part_play(nav, title, 1) == DVDNAV_STATUS_OK) return true;
    return dvdnav_jump_to_sector_by_time(nav, static_cast<uint64_t>(time90k), 0) == DVDNAV_STATUS_OK ||
           dvdnav_time_search(nav, static_cast<uint64_t>(time90k)) == DVDNAV_STATUS_OK;
}

// Backward scanning: every half second of wall time the reader jumps back by the scan speed's
// worth of title time (plus the half second played since), so the picture runs backwards in steps.
void DvdReader::ScanBackwards()
{
    const double speed = context_.backwards;
    if (speed <= 0 || !context_.clock.Running() || stillActive_ || context_.clock.Paused()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastBackStep_ < std::chrono::milliseconds(500)) return;
    lastBackStep_ = now;
    const int64_t shown = context_.presentedTitleTime90k;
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
        context_.backwards = 0;
        context_.events.Post(EC_DVD_PLAYBACK_RATE_CHANGE, 10000, 0);
    }
}

HRESULT DvdReader::PlayNextChapter()
{
    return Navigate([this](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).next_pg_search) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_next_pg_search(nav));
    });
}

HRESULT DvdReader::PlayPrevChapter()
{
    return Navigate([this](dvdnav_s* nav) {
        if (RestrictionsOf(nav, RestrictionsKnown()).prev_or_top_pg_search) return VFW_E_DVD_OPERATION_INHIBITED;
        return Status(dvdnav_prev_pg_search(nav));
    });
}

HRESULT DvdReader::StillOff()
{
    return Command([this](dvdnav_s* nav) {
        if (!stillActive_) return E_FAIL;
        dvdnav_still_skip(nav);
        stillActive_ = false;
        // What follows the still starts after the time it was shown.
        const auto shown = std::chrono::steady_clock::now() - stillSince_;
        timelineEnd90k_ += std::chrono::duration_cast<std::chrono::microseconds>(shown).count() * 9 / 100;
        context_.events.Post(EC_DVD_STILL_OFF, 0, 0);
        return S_OK;
    });
}

HRESULT DvdReader::ShowMenu(DVD_MENU_ID menu)
{
    return Navigate([menu](dvdnav_s* nav) {
        return Status(dvdnav_menu_call(nav, static_cast<DVDMenuID_t>(menu)));
    });
}

HRESULT DvdReader::Resume()
{
    return Navigate([this](dvdnav_s* nav) {
        if (dvdnav_is_domain_vts(nav)) return VFW_E_DVD_INVALIDDOMAIN;
        return Status(dvdnav_menu_call(nav, DVD_MENU_Escape));
    });
}

// Sets the held streams again (SetSTN, as the user's own choice does): the disc's commands may
// have changed them without the navigator announcing it yet, and setting them as they are
// changes nothing. In a title that lacks a held stream the disc's choice stands.
void DvdReader::KeepHeldStreams()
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
        context_.chosenAudio = heldAudio_;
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

HRESULT DvdReader::SelectAudioStream(uint32_t stream)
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
            context_.chosenAudio = static_cast<int>(stream);
            selectedAudio_ = static_cast<int>(stream);
            // The packets read from here on are the new stream's.
            ChooseAudio(static_cast<int>(stream), title->audioPhysical[stream]);
        }
        return result;
    });
}

HRESULT DvdReader::SelectSubpictureStream(uint32_t stream)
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

HRESULT DvdReader::SetSubpictureState(bool on)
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

HRESULT DvdReader::SelectButton(uint32_t button)
{
    return Command([this, button](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        const HRESULT result = Status(dvdnav_button_select(nav, pci, static_cast<int32_t>(button)));
        ReportButtons();
        return result;
    });
}

HRESULT DvdReader::SelectRelativeButton(DVD_RELATIVE_BUTTON direction)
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

HRESULT DvdReader::ActivateButton()
{
    return Navigate([this](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        return Status(dvdnav_button_activate(nav, pci));
    });
}

HRESULT DvdReader::SelectAtPosition(int32_t x, int32_t y)
{
    return Command([this, x, y](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        const HRESULT result = Status(dvdnav_mouse_select(nav, pci, x, y));
        ReportButtons();
        return result;
    });
}

HRESULT DvdReader::ActivateAtPosition(int32_t x, int32_t y)
{
    return Navigate([x, y](dvdnav_s* nav) {
        pci_t* pci = MenuButtons(nav);
        if (!pci) return VFW_E_DVD_NO_BUTTON;
        return Status(dvdnav_mouse_activate(nav, pci, x, y));
    });
}

// The register the command set is what the navigator reports next: keep the reader's view in
// step, so a second command right after builds on the first.
void DvdReader::SubpicturesChanged(int stream, bool on)
{
    if (stream == readerSpu_ && on == readerSpuOn_) return;
    readerSpu_ = stream;
    readerSpuOn_ = on;
    context_.chosenSpu = stream;
    context_.chosenSpuOn = on ? 1 : 0;
    PushEvent(EC_DVD_SUBPICTURE_STREAM_CHANGE, stream, on ? 1 : 0);
}

}  // namespace quarn
