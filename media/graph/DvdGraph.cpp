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

namespace quarn {

namespace {

constexpr auto kCommandTimeout = std::chrono::seconds(10);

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
    events_.WakeAll();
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
    events_.Post(code, param1, param2);
}

HRESULT DvdGraph::GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs)
{
    if (!code || !param1 || !param2) return E_POINTER;
    return events_.Take(*code, *param1, *param2, timeoutMs) ? S_OK : E_ABORT;
}

HRESULT DvdGraph::FreeEventParams(int32_t, intptr_t, intptr_t)
{
    return S_OK;  // our event parameters own nothing
}

HRESULT DvdGraph::SetNotifyWindow(QObject* window, int32_t eventType, intptr_t)
{
    events_.SetNotifyWindow(window, eventType);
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
