/*
 * Builds and tears down a DVD playback graph and turns interface calls into work for its parts.
 * Create opens the disc, connects the outputs and starts the reader, video and audio threads; the
 * destructor stops and joins them. Navigator commands go to the reader and return its result,
 * while speed, pause and stepping act on the shared clock and context. The reference count owns
 * the graph: the Release that reaches zero deletes it.
 */
#include "media/graph/DvdGraph.h"

#include <cmath>

#include "base/Log.h"

namespace quarn {

namespace {

// Shared by the graphs of the whole process; atomic, so it can be set on one thread while a graph
// is destroyed on another.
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
    // The tests short-circuit: titles are counted only on an opened disc, and the reader opens
    // only when there is a usable one. The delete runs the full destructor, so the destroyed hook
    // also sees graphs that Create never returned, and Join is called on threads that were never
    // started.
    if (!graph->context_.disc.Open(path) || graph->context_.disc.UsableTitleCount() == 0 || !graph->reader_.Open()) {
        delete graph;
        return nullptr;
    }
    const MediaOutputs outputs = CurrentMediaOutputs();
    // Outputs are set before the threads start; without a factory the pipeline simply gets none.
    if (outputs.audio) graph->audio_.SetOutput(outputs.audio());
    if (outputs.video) graph->video_.SetOutput(outputs.video());
    graph->reader_.Start();
    graph->video_.Start();
    graph->audio_.Start();
    return graph;
}

// The reader is handed the member path_, not the moved-from parameter. This relies on path_ being
// declared before reader_.
DvdGraph::DvdGraph(std::string path, uint32_t references)
    : references_(references), path_(std::move(path)), reader_(context_, videoQueue_, audioQueue_, path_)
{
}

DvdGraph::~DvdGraph()
{
    // Loaded once, so the hook tested is the hook called. It runs first, while the members are
    // intact and the threads may still be working.
    if (auto hook = destroyedHook.load()) hook(this);
    // Set before the wake-ups below, so that a thread woken by them finds the flag already set.
    context_.stopThreads = true;
    videoQueue_.Interrupt();
    audioQueue_.Interrupt();
    context_.clock.Wake();
    context_.events.WakeAll();
    reader_.Join();
    // Interrupted again once the reader has ended: nothing it did to the queues after the first
    // interrupt can leave a decoder waiting in Join.
    videoQueue_.Interrupt();
    audioQueue_.Interrupt();
    video_.Join();
    audio_.Join();
}

uint32_t DvdGraph::AddRef()
{
    return ++references_;
}

uint32_t DvdGraph::Release()
{
    // Kept in a local because references_ no longer exists after the delete. The atomic decrement
    // lets just one caller see zero.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

void DvdGraph::SetDataFeed(IDataFeed* feed)
{
    context_.feed = feed;
}

void DvdGraph::SetPacketTap(IPacketFeed* feed, std::vector<TappedStream> streams)
{
    context_.tap.Set(feed, std::move(streams));
}

void DvdGraph::SetConverting(bool converting)
{
    context_.clock.SetConverting(converting);
}

void DvdGraph::HoldDelivery(bool hold)
{
    context_.clock.HoldDelivery(hold);
}

// ---- IMediaControl ----

HRESULT DvdGraph::Run()
{
    context_.clock.Run();
    return reader_.Run();
}

HRESULT DvdGraph::Pause()
{
    // Only the clock is told; the reader gets no command.
    context_.clock.PauseStream();
    return S_OK;
}

HRESULT DvdGraph::Stop()
{
    context_.clock.Halt();
    return reader_.Stop();
}

// ---- IMediaEventEx ----

HRESULT DvdGraph::GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeoutMs)
{
    if (!code || !param1 || !param2) return E_POINTER;
    return context_.events.Take(*code, *param1, *param2, timeoutMs) ? S_OK : E_ABORT;
}

HRESULT DvdGraph::FreeEventParams(int32_t, intptr_t, intptr_t)
{
    return S_OK;  // our event parameters own nothing
}

HRESULT DvdGraph::SetNotifyWindow(QObject* window, int32_t eventType, intptr_t)
{
    context_.events.SetNotifyWindow(window, eventType);
    return S_OK;
}

// ---- IVideoWindow ----

HRESULT DvdGraph::put_Owner(QObject* owner)
{
    video_.SetOwner(owner);
    return S_OK;
}

HRESULT DvdGraph::SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // A size of zero is accepted, and left and top may be negative.
    if (width < 0 || height < 0) return E_INVALIDARG;
    video_.SetGeometry(left, top, width, height);
    return S_OK;
}

// ---- IDvdControl2: options and playback speed ----

HRESULT DvdGraph::SetOption(DVD_OPTION_FLAG flag, bool on)
{
    switch (flag) {
    case DVD_ResetOnStop:
        reader_.SetResetOnStop(on);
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
    context_.deinterlace = mode;
    return S_OK;
}

HRESULT DvdGraph::PlayForwards(double speed, uint32_t, IDvdCmd**)
{
    // Written as a negation so that NaN is refused too; speed <= 0 would let it through.
    if (!(speed > 0) || speed > 16) return E_INVALIDARG;
    // Ends a backward scan, if one is on.
    context_.backwards = 0;
    context_.clock.SetRate(speed);
    // The rate is reported in ten-thousandths: 1.5 is posted as 15000.
    context_.events.Post(EC_DVD_PLAYBACK_RATE_CHANGE, static_cast<intptr_t>(std::lround(speed * 10000)), 0);
    return S_OK;
}

// The reader jumps back in steps while backwards is set (DvdReader::ScanBackwards).
HRESULT DvdGraph::PlayBackwards(double speed, uint32_t, IDvdCmd**)
{
    if (!(speed > 0) || speed > 16) return E_INVALIDARG;
    {
        std::lock_guard lock(context_.presentedMutex);
        if (context_.presented.domain != DVD_DOMAIN_Title) return VFW_E_DVD_INVALIDDOMAIN;
    }
    // The clock runs at normal speed during a backward scan. PlayForwards clears backwards, so the
    // speed must be stored after it. Listeners get two events: for speed 2, first 10000, then
    // -20000.
    const HRESULT result = PlayForwards(1.0, 0, nullptr);
    if (!Succeeded(result)) return result;
    context_.backwards = speed;
    context_.events.Post(EC_DVD_PLAYBACK_RATE_CHANGE, -static_cast<intptr_t>(std::lround(speed * 10000)), 0);
    return S_OK;
}

HRESULT DvdGraph::Pause(bool on)
{
    context_.clock.SetPaused(on);
    return S_OK;
}

HRESULT DvdGraph::AcceptParentalLevelChange(bool)
{
    return S_OK;
}

// ---- IDvdControl2: the navigator's commands, run by the reader ----

HRESULT DvdGraph::HoldStreams(int32_t audio, int32_t subpicture)
{
    return reader_.HoldStreams(audio, subpicture);
}

// As in the other navigator calls, the flags are ignored and nothing is written through the
// command pointer.
HRESULT DvdGraph::PlayTitle(uint32_t title, uint32_t, IDvdCmd**)
{
    return reader_.PlayTitle(title);
}

HRESULT DvdGraph::PlayChapterInTitle(uint32_t title, uint32_t chapter, uint32_t, IDvdCmd**)
{
    return reader_.PlayChapterInTitle(title, chapter);
}

HRESULT DvdGraph::PlayChapter(uint32_t chapter, uint32_t, IDvdCmd**)
{
    return reader_.PlayChapter(chapter);
}

HRESULT DvdGraph::PlayAtTime(const DVD_HMSF_TIMECODE* time, uint32_t, IDvdCmd**)
{
    if (!time) return E_POINTER;
    // Whole seconds in 90 kHz units: 1:02:03 is 3723 s, or 335070000. The LL factors keep the
    // product in 64 bits, since 7 hours already exceed a signed 32-bit value.
    return reader_.PlayAtTime((time->bHours * 3600LL + time->bMinutes * 60LL + time->bSeconds) * 90000LL);
}

HRESULT DvdGraph::PlayNextChapter(uint32_t, IDvdCmd**)
{
    return reader_.PlayNextChapter();
}

HRESULT DvdGraph::PlayPrevChapter(uint32_t, IDvdCmd**)
{
    return reader_.PlayPrevChapter();
}

HRESULT DvdGraph::StillOff()
{
    return reader_.StillOff();
}

HRESULT DvdGraph::ShowMenu(DVD_MENU_ID menu, uint32_t, IDvdCmd**)
{
    return reader_.ShowMenu(menu);
}

HRESULT DvdGraph::Resume(uint32_t, IDvdCmd**)
{
    return reader_.Resume();
}

HRESULT DvdGraph::SelectAudioStream(uint32_t stream, uint32_t, IDvdCmd**)
{
    return reader_.SelectAudioStream(stream);
}

HRESULT DvdGraph::SelectSubpictureStream(uint32_t stream, uint32_t, IDvdCmd**)
{
    return reader_.SelectSubpictureStream(stream);
}

HRESULT DvdGraph::SetSubpictureState(bool on, uint32_t, IDvdCmd**)
{
    return reader_.SetSubpictureState(on);
}

HRESULT DvdGraph::SelectButton(uint32_t button)
{
    return reader_.SelectButton(button);
}

HRESULT DvdGraph::SelectRelativeButton(DVD_RELATIVE_BUTTON direction)
{
    return reader_.SelectRelativeButton(direction);
}

HRESULT DvdGraph::ActivateButton()
{
    return reader_.ActivateButton();
}

HRESULT DvdGraph::SelectAtPosition(int32_t x, int32_t y)
{
    // Rewrites x and y in place, because the reader looks for buttons in picture coordinates.
    video_.ToPicture(x, y);
    return reader_.SelectAtPosition(x, y);
}

HRESULT DvdGraph::ActivateAtPosition(int32_t x, int32_t y)
{
    video_.ToPicture(x, y);
    return reader_.ActivateAtPosition(x, y);
}

// ---- IVideoFrameStep, IMediaFilter, IBasicAudio ----

HRESULT DvdGraph::Step(uint32_t frames, void*)
{
    if (frames == 0) return E_INVALIDARG;
    // The count is stored before the clock is released, so no picture can slip by uncounted. Both
    // the DVD pause and a halted clock are then lifted, as either would hold the step back.
    context_.stepsLeft = static_cast<int>(frames);
    context_.clock.SetPaused(false);
    context_.clock.SetRunning();
    return reader_.Nudge();
}

HRESULT DvdGraph::SetSyncSource(CBaseReferenceClock* clock)
{
    context_.clock.SetSource(clock);
    return S_OK;
}

HRESULT DvdGraph::put_Volume(int32_t volume)
{
    // Hundredths of a decibel, as usual for IBasicAudio: 0 is full volume, -10000 silence. A
    // refused value leaves the volume as it was.
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    audio_.SetVolume(volume);
    return S_OK;
}

HRESULT DvdGraph::get_Volume(int32_t* volume)
{
    if (!volume) return E_POINTER;
    *volume = audio_.Volume();
    return S_OK;
}

}  // namespace quarn
