#include "media/graph/DvdGraph.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMetaObject>

extern "C" {
#include <dvdnav/dvdnav.h>
}

#include "base/Log.h"
#include "base/ThreadName.h"
#include "media/clock/CBaseReferenceClock.h"

extern "C" {
#include <libswscale/swscale.h>
}

extern "C" dvdnav_status_t dvdnav_jump_to_sector_by_time(dvdnav_t* self, uint64_t time_in_pts_ticks,
                                                         int32_t origin);

namespace quarn {

namespace {

constexpr auto kCommandTimeout = std::chrono::seconds(10);
// How far before a time a jump aims, in 90 kHz units.
constexpr int64_t kSeekLead90k = 90000;

// The navigator's messages go to the log; failures reach the caller as results.
void NavLog(void*, dvdnav_logger_level_t level, const char* format, va_list args)
{
    LogDvdLibrary(level, format, args);
}

std::atomic<void (*)(DvdGraph*)> destroyedHook{nullptr};

}  // namespace

void DvdGraph::SetDestroyedHook(void (*hook)(DvdGraph*))
{
    destroyedHook = hook;
}

DvdGraph* DvdGraph::Create(const std::string& path, uint32_t references)
{
    RouteFFmpegLog();
    auto* graph = new DvdGraph(path, references);
    if (!graph->disc_.Open(path) || graph->disc_.UsableTitleCount() == 0) {
        delete graph;
        return nullptr;
    }
    dvdnav_logger_cb logger{NavLog};
    if (dvdnav_open2(&graph->nav_, nullptr, &logger, path.c_str()) != DVDNAV_STATUS_OK) {
        graph->nav_ = nullptr;
        delete graph;
        return nullptr;
    }
    dvdnav_set_readahead_flag(graph->nav_, 0);
    dvdnav_set_PGC_positioning_flag(graph->nav_, 1);
    graph->gui_ = new QObject;
    const MediaOutputs outputs = CurrentMediaOutputs();
    if (outputs.audio) graph->audioOut_ = outputs.audio();
    if (outputs.video) graph->videoOut_ = outputs.video();
    graph->reader_ = std::thread([graph] {
        NameThisThread("dvd-reader");
        graph->ReaderLoop();
    });
    graph->video_ = std::thread([graph] {
        NameThisThread("dvd-video");
        graph->VideoLoop();
    });
    graph->audio_ = std::thread([graph] {
        NameThisThread("dvd-audio");
        graph->AudioLoop();
    });
    return graph;
}

DvdGraph::DvdGraph(std::string path, uint32_t references) : references_(references), path_(std::move(path)) {}

DvdGraph::~DvdGraph()
{
    if (auto hook = destroyedHook.load()) hook(this);
    stopThreads_ = true;
    videoQueue_.Interrupt();
    audioQueue_.Interrupt();
    clockChanged_.notify_all();
    eventArrived_.notify_all();
    if (reader_.joinable()) reader_.join();
    videoQueue_.Interrupt();
    audioQueue_.Interrupt();
    if (video_.joinable()) video_.join();
    if (audio_.joinable()) audio_.join();
    if (nav_) dvdnav_close(nav_);
    if (directFile_) DVDCloseFile(directFile_);
    if (directReader_) DVDClose(directReader_);
    sws_freeContext(toRgb_);
    videoOut_.reset();
    delete gui_;  // pictures still queued for the output go with it
    audioOut_.reset();  // and sound still queued for the device
}

uint32_t DvdGraph::AddRef()
{
    return ++references_;
}

uint32_t DvdGraph::Release()
{
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

void DvdGraph::SetDataFeed(IDataFeed* feed)
{
    feed_ = feed;
}

void DvdGraph::SetConverting(bool converting)
{
    if (!converting_.exchange(converting) || converting) return;
    // The run took pictures as fast as it could: playing on, the last one delivered is due now.
    {
        std::lock_guard lock(clockMutex_);
        if (clock_ && running_) {
            const int64_t now = pausedAt_ >= 0 ? pausedAt_ : clock_->GetTime();
            baseTime_ = now - static_cast<int64_t>(static_cast<double>(deliveredUpTo100ns_) / rate_.load());
        }
    }
    clockChanged_.notify_all();
}

void DvdGraph::HoldDelivery(bool hold)
{
    {
        std::lock_guard lock(clockMutex_);
        deliveryHeld_ = hold;
    }
    clockChanged_.notify_all();
}

// ---- events ----

void DvdGraph::PostEvent(int32_t code, intptr_t param1, intptr_t param2)
{
    QObject* window = nullptr;
    int32_t type = 0;
    {
        std::lock_guard lock(eventMutex_);
        events_.push_back({code, param1, param2});
        window = notifyWindow_;
        type = notifyType_;
    }
    eventArrived_.notify_all();
    if (window && QCoreApplication::instance()) {
        QCoreApplication::postEvent(window, new QEvent(static_cast<QEvent::Type>(type)));
    }
}

HRESULT DvdGraph::GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs)
{
    if (!code || !param1 || !param2) return E_POINTER;
    std::unique_lock lock(eventMutex_);
    if (timeoutMs > 0) {
        eventArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); });
    }
    if (events_.empty()) return E_ABORT;
    const Event event = events_.front();
    events_.pop_front();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}

HRESULT DvdGraph::FreeEventParams(int32_t, intptr_t, intptr_t)
{
    return S_OK;  // our event parameters own nothing
}

HRESULT DvdGraph::SetNotifyWindow(QObject* window, int32_t eventType, intptr_t)
{
    std::lock_guard lock(eventMutex_);
    notifyWindow_ = window;
    notifyType_ = eventType;
    return S_OK;
}

// ---- commands ----

HRESULT DvdGraph::Command(std::function<HRESULT(dvdnav_s*)> fn, bool jump)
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
    clockChanged_.notify_all();
    if (result.wait_for(kCommandTimeout) != std::future_status::ready) return E_FAIL;
    return result.get();
}

HRESULT DvdGraph::Navigate(std::function<HRESULT(dvdnav_s*)> fn)
{
    return Command([this, fn = std::move(fn)](dvdnav_s* nav) {
        const HRESULT result = fn(nav);
        if (Succeeded(result)) AfterJump(nav);
        return result;
    }, true);
}

void DvdGraph::AfterJump(dvdnav_s* nav)
{
    // Some jumps leave the navigator reporting the still it held before. A skip would clear it
    // but also pass over the next still (a menu's); an activation without a button and without
    // a command only clears it.
    vm_cmd_t nothing{};
    dvdnav_button_activate_cmd(nav, 0, &nothing);
    if (stillActive_) PostEvent(EC_DVD_STILL_OFF, 0, 0);
    Flush();
    skippedDamage_ = false;
    {
        // The time a jump aims at applies to the pictures after this flush (none: any other jump).
        std::lock_guard lock(seekMutex_);
        seekTarget90k_ = pendingSeek90k_;
        audioSeekTarget90k_ = pendingSeek90k_;
        seekGeneration_ = generation_;
    }
    if (pendingSeek90k_ < 0) seekCheck_ = {};
    // Damage met right after the jump begins where the jump landed, not where reading was.
    readEnd90k_ = seekCheck_.active ? seekCheck_.from90k : -1;
    damageFrom90k_ = -1;
    pendingSeek90k_ = -1;
    stillActive_ = false;
    atStop_ = false;
}

int64_t DvdGraph::StartBase(int64_t now) const
{
    return now - static_cast<int64_t>(static_cast<double>(kTimelineStart90k) * 1000 / 9 / rate_.load());
}

// ---- IMediaControl ----

HRESULT DvdGraph::Run()
{
    {
        std::lock_guard lock(clockMutex_);
        const int64_t now = clock_ ? clock_->GetTime() : 0;
        if (!running_) {
            baseTime_ = StartBase(now);
        } else if (pausedAt_ >= 0) {
            baseTime_ += now - pausedAt_;  // the stream did not move while paused
        }
        pausedAt_ = -1;
    }
    dvdPaused_ = false;
    running_ = true;
    clockChanged_.notify_all();
    return Command([this](dvdnav_s*) {
        atStop_ = false;
        return S_OK;
    });
}

HRESULT DvdGraph::Pause()
{
    std::lock_guard lock(clockMutex_);
    if (pausedAt_ < 0) pausedAt_ = clock_ ? clock_->GetTime() : 0;
    dvdPaused_ = true;
    return S_OK;
}

HRESULT DvdGraph::Stop()
{
    running_ = false;
    dvdPaused_ = false;
    return Command([this](dvdnav_s* nav) {
        Flush(true);
        deliveredUpTo100ns_ = 0;  // the next Run starts the clock's stream again
        stillActive_ = false;
        if (resetOnStop_) {
            // The next Run starts the disc again from its first-play program.
            dvdnav_stop(nav);
            dvdnav_reset(nav);
            dvdnav_set_readahead_flag(nav, 0);
            dvdnav_set_PGC_positioning_flag(nav, 1);
            readerDomain_ = 0;
            readerTitle_ = readerChapter_ = 0;
            readerAudio_ = readerSpu_ = selectedAudio_ = -1;
            chosenAudio_ = chosenSpu_ = chosenSpuOn_ = -1;
            reportedButtons_ = reportedButton_ = 0;
            tieNext_ = true;
            PostEvent(EC_DVD_DOMAIN_CHANGE, DVD_DOMAIN_Stop, 0);
            std::lock_guard lock(presentedMutex_);
            presented_ = Presented{};
        }
        return S_OK;
    });
}

// ---- IVideoWindow ----

HRESULT DvdGraph::get_WindowStyle(int32_t* style)
{
    if (!style) return E_POINTER;
    *style = 0;
    return S_OK;
}

HRESULT DvdGraph::put_WindowStyle(int32_t)
{
    return S_OK;
}

HRESULT DvdGraph::put_Owner(QObject* owner)
{
    if (videoOut_) videoOut_->SetOwner(owner);
    hasSurface_ = owner != nullptr && videoOut_;
    return S_OK;
}

HRESULT DvdGraph::SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (width < 0 || height < 0) return E_INVALIDARG;
    if (videoOut_) videoOut_->SetGeometry(left, top, width, height);
    return S_OK;
}

void DvdGraph::Present(const DvdPicture& picture)
{
    const int width = picture.width;
    const int height = picture.height;
    const auto now = std::chrono::steady_clock::now();
    // While converting the pictures are only a sign of progress.
    if (converting_ && now - lastShown_ < std::chrono::milliseconds(250)) return;
    if (!hasSurface_) return;
    toRgb_ = sws_getCachedContext(toRgb_, width, height, AV_PIX_FMT_YUV420P, width, height,
                                  AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!toRgb_) return;
    QImage image(width, height, QImage::Format_RGB32);
    uint8_t* out[1] = {image.bits()};
    const int outStride[1] = {static_cast<int>(image.bytesPerLine())};
    sws_scale(toRgb_, picture.planes, picture.strides, 0, height, out, outStride);
    lastShown_ = now;
    double aspect = 4.0 / 3.0;
    {
        std::lock_guard lock(presentedMutex_);
        if (const DvdTitleSetFacts* set = disc_.TitleSet(presented_.titleSet);
            set && presented_.domain == DVD_DOMAIN_Title) {
            aspect = static_cast<double>(set->video.ulAspectX) / set->video.ulAspectY;
        }
    }
    {
        std::lock_guard lock(surfaceMutex_);
        pictureWidth_ = width;
        pictureHeight_ = height;
    }
    QMetaObject::invokeMethod(gui_, [this, image, aspect] {
        if (videoOut_) videoOut_->Show(image, aspect);
    }, Qt::QueuedConnection);
}

void DvdGraph::ToPicture(int32_t& x, int32_t& y)
{
    if (!videoOut_) return;
    const QRect area = videoOut_->PictureArea();
    std::lock_guard lock(surfaceMutex_);
    if (pictureWidth_ <= 0 || pictureHeight_ <= 0 || area.width() <= 0 || area.height() <= 0) return;
    x = (x - area.left()) * pictureWidth_ / area.width();
    y = (y - area.top()) * pictureHeight_ / area.height();
}

HRESULT DvdGraph::put_MessageDrain(QObject*)
{
    return S_OK;
}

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

// ---- IDvdInfo2: what is presented ----

HRESULT DvdGraph::GetCurrentDomain(DVD_DOMAIN* domain)
{
    if (!domain) return E_POINTER;
    std::lock_guard lock(presentedMutex_);
    *domain = static_cast<DVD_DOMAIN>(presented_.domain);
    return S_OK;
}

HRESULT DvdGraph::GetCurrentLocation(DVD_PLAYBACK_LOCATION2* location)
{
    if (!location) return E_POINTER;
    int title = 0;
    int chapter = 0;
    {
        std::lock_guard lock(presentedMutex_);
        if (presented_.domain == DVD_DOMAIN_Title) {
            title = presented_.title;
            chapter = presented_.chapter;
        }
    }
    const DvdTitleFacts* facts = disc_.Title(title);
    const int fps = facts && facts->pal ? 25 : 30;
    const int64_t time = std::max<int64_t>(0, presentedTitleTime90k_);
    location->TitleNum = static_cast<uint32_t>(title);
    location->ChapterNum = static_cast<uint32_t>(chapter);
    location->TimeCode = HmsfOf90k(time, fps);
    location->TimeCodeFlags = fps == 25 ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps;
    return S_OK;
}

HRESULT DvdGraph::GetDVDVolumeInfo(uint32_t* volumes, uint32_t* volume, int32_t* side, uint32_t* titles)
{
    if (volumes) *volumes = 1;
    if (volume) *volume = 1;
    if (side) *side = 1;
    if (titles) *titles = static_cast<uint32_t>(disc_.TitleCount());
    return S_OK;
}

HRESULT DvdGraph::GetTotalTitleTime(DVD_HMSF_TIMECODE* time, uint32_t* timeCodeFlags)
{
    if (!time) return E_POINTER;
    int title = 0;
    {
        std::lock_guard lock(presentedMutex_);
        if (presented_.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
        title = presented_.title;
    }
    const DvdTitleFacts* facts = disc_.Title(title);
    if (!facts) return E_FAIL;
    const int fps = facts->pal ? 25 : 30;
    *time = HmsfOf90k(facts->duration90k, fps);
    if (timeCodeFlags) *timeCodeFlags = facts->pal ? DVD_TC_FLAG_25fps : DVD_TC_FLAG_30fps;
    return S_OK;
}

HRESULT DvdGraph::GetNumberOfChapters(uint32_t title, uint32_t* chapters)
{
    if (!chapters) return E_POINTER;
    const DvdTitleFacts* facts = disc_.Title(static_cast<int>(title));
    if (!facts) return E_INVALIDARG;
    *chapters = static_cast<uint32_t>(facts->chapters);
    return S_OK;
}

// The streams in use: the navigator's choice as soon as it is made, else what is presented.
// presentedMutex_ held.
int DvdGraph::CurrentAudio() const
{
    const int chosen = chosenAudio_;
    return chosen >= 0 ? chosen : presented_.audioStream;
}

int DvdGraph::CurrentSubpicture() const
{
    const int chosen = chosenSpu_;
    return chosen >= 0 ? chosen : presented_.subpictureStream;
}

HRESULT DvdGraph::GetCurrentAudio(uint32_t* available, uint32_t* current)
{
    if (!available || !current) return E_POINTER;
    std::lock_guard lock(presentedMutex_);
    const DvdTitleFacts* title = presented_.domain == DVD_DOMAIN_Title ? disc_.Title(presented_.title) : nullptr;
    *available = title ? static_cast<uint32_t>(title->audioStreams.size()) : 0;
    *current = static_cast<uint32_t>(CurrentAudio());
    return S_OK;
}

HRESULT DvdGraph::GetCurrentSubpicture(uint32_t* available, uint32_t* current, int32_t* disabled)
{
    if (!available || !current || !disabled) return E_POINTER;
    std::lock_guard lock(presentedMutex_);
    const DvdTitleFacts* title = presented_.domain == DVD_DOMAIN_Title ? disc_.Title(presented_.title) : nullptr;
    *available = title ? static_cast<uint32_t>(title->subpictureStreams.size()) : 0;
    const int chosenOn = chosenSpuOn_;
    *current = static_cast<uint32_t>(CurrentSubpicture());
    *disabled = (chosenOn >= 0 ? chosenOn == 1 : presented_.subpictureOn) ? 0 : 1;
    return S_OK;
}

HRESULT DvdGraph::GetCurrentVideoAttributes(DVD_VideoAttributes* attributes)
{
    if (!attributes) return E_POINTER;
    std::lock_guard lock(presentedMutex_);
    const DvdTitleSetFacts* set = disc_.TitleSet(presented_.titleSet);
    if (!set) return VFW_E_DVD_INVALIDDOMAIN;
    *attributes = set->video;
    return S_OK;
}

HRESULT DvdGraph::GetAudioAttributes(uint32_t stream, DVD_AudioAttributes* attributes)
{
    if (!attributes) return E_POINTER;
    std::lock_guard lock(presentedMutex_);
    const DvdTitleSetFacts* set = disc_.TitleSet(presented_.titleSet);
    const uint32_t index = stream == DVD_STREAM_DATA_CURRENT ? static_cast<uint32_t>(CurrentAudio()) : stream;
    if (!set || index >= set->audio.size()) return E_INVALIDARG;
    *attributes = set->audio[index];
    const DvdTitleFacts* title = presented_.domain == DVD_DOMAIN_Title ? disc_.Title(presented_.title) : nullptr;
    if (title && title->HasAudio(static_cast<int>(index))) attributes->present = title->CarriesAudio(static_cast<int>(index));
    return S_OK;
}

HRESULT DvdGraph::GetSubpictureAttributes(uint32_t stream, DVD_SubpictureAttributes* attributes)
{
    if (!attributes) return E_POINTER;
    std::lock_guard lock(presentedMutex_);
    const DvdTitleSetFacts* set = disc_.TitleSet(presented_.titleSet);
    const uint32_t index = stream == DVD_STREAM_DATA_CURRENT ? static_cast<uint32_t>(CurrentSubpicture()) : stream;
    if (!set || index >= set->subpictures.size()) return E_INVALIDARG;
    *attributes = set->subpictures[index];
    return S_OK;
}

HRESULT DvdGraph::GetCurrentButton(uint32_t* available, uint32_t* current)
{
    if (!available || !current) return E_POINTER;
    std::lock_guard lock(presentedMutex_);
    *available = static_cast<uint32_t>(presented_.buttons);
    *current = static_cast<uint32_t>(presented_.button);
    return S_OK;
}

HRESULT DvdGraph::GetAudioDelivered(bool* delivered)
{
    if (!delivered) return E_POINTER;
    *delivered = audioQueue_.Handled();
    return S_OK;
}

HRESULT DvdGraph::GetReadDamage(DVD_READ_DAMAGE* damage)
{
    if (!damage) return E_POINTER;
    damage->skippedSectors = skippedSectors_;
    damage->lost90k = lost90k_;
    damage->firstTitleTime90k = damageTitleTime90k_;
    damage->giveUps = giveUps_;
    damage->title = damageTitle_;
    damage->readStops = readStops_;
    damage->garbledNavPacks = garbledNavPacks_;
    damage->misplacedPackets = misplacedPackets_;
    return S_OK;
}

HRESULT DvdGraph::GetDVDDirectory(std::string* path)
{
    if (!path) return E_POINTER;
    *path = path_;
    return S_OK;
}

// ---- IVideoFrameStep, IMediaFilter, IBasicAudio ----

HRESULT DvdGraph::Step(uint32_t frames, void*)
{
    if (frames == 0) return E_INVALIDARG;
    stepsLeft_ = static_cast<int>(frames);
    Pause(false);
    running_ = true;
    clockChanged_.notify_all();
    return Command([](dvdnav_s*) { return S_OK; });
}

HRESULT DvdGraph::SetSyncSource(CBaseReferenceClock* clock)
{
    std::unique_lock lock(clockMutex_);
    clock_ = clock;
    baseTime_ = StartBase(clock ? clock->GetTime() : 0);
    clockChanged_.notify_all();
    // The caller may destroy the old clock once this returns.
    clockChanged_.wait(lock, [this] { return clockUsers_ == 0; });
    return S_OK;
}

HRESULT DvdGraph::put_Volume(int32_t volume)
{
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    volume_ = volume;
    if (audioOut_) audioOut_->SetVolume(volume);
    return S_OK;
}

HRESULT DvdGraph::get_Volume(int32_t* volume)
{
    if (!volume) return E_POINTER;
    *volume = volume_;
    return S_OK;
}

}  // namespace quarn
