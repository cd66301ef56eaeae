/*
 * Bridges C callers to one DvdGraph, the latest created, which is kept as a raw pointer without
 * ownership. fpCreateDVDGraph builds the graph and publishes its interface pointers;
 * fnStartSendVideoAudioData then wraps the two callbacks in a CallbackFeed for that graph, so it
 * has to come second. A detached thread turns the caller's control words into calls on the graph,
 * and Forget clears the pointers when the graph is destroyed. libraryMutex keeps these threads
 * from seeing a half-changed set.
 */
#include "media/compat/DecoderLibrary.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using quarn::DvdGraph;

namespace {

// The two callbacks as the graph's feed.
class CallbackFeed final : public quarn::IDataFeed {
public:
    CallbackFeed(quarn::VideoDataCallback video, quarn::AudioDataCallback audio) : video_(video), audio_(audio) {}

    void OnVideoFrame(int32_t width, int32_t height, int64_t first, int64_t second,
                      const quarn::DvdPicture& picture) override
    {
        if (video_) video_(width, height, first, second, &picture);
    }

    quarn::SoundUse OnAudioBlock(int32_t channels, int32_t sampleRate, int32_t samples, int64_t time,
                                 const uint8_t* data) override
    {
        // Without an audio callback nobody takes the sound, so the graph plays it.
        if (!audio_) return quarn::SoundUse::Play;
        const int answer = audio_(channels, sampleRate, samples, time, const_cast<uint8_t*>(data));
        // Only the sign counts: 0 gives Play, -1 gives Silent and 1 gives Taken.
        return answer == 0 ? quarn::SoundUse::Play : answer < 0 ? quarn::SoundUse::Silent : quarn::SoundUse::Taken;
    }

private:
    quarn::VideoDataCallback video_;
    quarn::AudioDataCallback audio_;
};

std::mutex libraryMutex;
DvdGraph* latestGraph = nullptr;          // guarded by libraryMutex; not owned
// Every feed registered, kept for the process: a graph may still be delivering to an earlier one.
std::vector<std::unique_ptr<CallbackFeed>> feeds;  // guarded by libraryMutex
// This is the caller's memory, not a copy: it must stay valid until another registration, a new
// graph or Forget replaces the pointer.
std::atomic<uint32_t>* latestBlock = nullptr;       // guarded by libraryMutex

// The control block's words become the latest graph's calls: a watcher looks at them every
// couple of milliseconds (the graph itself reads no shared words).
void WatchControlBlock()
{
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            // -1 equals neither 0 nor 1, so the first look at a graph's block sends both states,
            // whatever they are.
            int held = -1;
            int converting = -1;
            DvdGraph* watched = nullptr;
            for (;;) {
                {
                    // Held across the calls as well, so Forget cannot clear latestGraph between
                    // the test and its use. The sleep stays outside this scope to let the entry
                    // points in.
                    std::lock_guard lock(libraryMutex);
                    if (latestGraph != watched) {
                        watched = latestGraph;
                        held = converting = -1;
                    }
                    if (latestGraph && latestBlock) {
                        const int nowHeld = latestBlock[quarn::kControlPause] == 1;
                        const int nowConverting = latestBlock[quarn::kControlClockMode] == quarn::kClockModeConverting;
                        // Only changes reach the graph: pause words 0, 1, 1, 0 on successive looks
                        // make three HoldDelivery calls, not four.
                        if (nowHeld != held) latestGraph->HoldDelivery(nowHeld != 0);
                        if (nowConverting != converting) latestGraph->SetConverting(nowConverting != 0);
                        held = nowHeld;
                        converting = nowConverting;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }).detach();
    });
}

// Runs as the graph's destroyed hook. An older graph may die after a newer one was created, and
// the comparison then keeps the newer one's pointers in place.
void Forget(DvdGraph* graph)
{
    std::lock_guard lock(libraryMutex);
    if (latestGraph != graph) return;
    latestGraph = nullptr;
    latestBlock = nullptr;
    gpIMCptr = nullptr;
    gpIMEptr = nullptr;
    gpIVWptr = nullptr;
    gpIDvdC2ptr = nullptr;
    gpIDvdI2ptr = nullptr;
    gpIFSptr = nullptr;
    gpIMFptr = nullptr;
    gpIBAptr = nullptr;
}

}  // namespace

extern "C" {

quarn::IMediaControl* gpIMCptr = nullptr;
quarn::IMediaEventEx* gpIMEptr = nullptr;
quarn::IVideoWindow* gpIVWptr = nullptr;
quarn::IDvdControl2* gpIDvdC2ptr = nullptr;
quarn::IDvdInfo2* gpIDvdI2ptr = nullptr;
quarn::IVideoFrameStep* gpIFSptr = nullptr;
quarn::IMediaFilter* gpIMFptr = nullptr;
quarn::IBasicAudio* gpIBAptr = nullptr;

int fpCreateDVDGraph(const char* path)
{
    if (!path || !*path) return 0;
    DvdGraph::SetDestroyedHook(Forget);
    // One reference per exported pointer: whoever takes them releases each once.
    DvdGraph* graph = DvdGraph::Create(path, 8);
    if (!graph) return 0;
    // Locked only after Create: Forget takes the same non-recursive mutex, so a graph destroyed
    // inside Create under this lock would deadlock.
    std::lock_guard lock(libraryMutex);
    latestGraph = graph;
    // The old block came with the previous graph's feed; until a new registration the watcher
    // leaves the new graph alone.
    latestBlock = nullptr;
    gpIMCptr = graph;
    gpIMEptr = graph;
    gpIVWptr = graph;
    gpIDvdC2ptr = graph;
    gpIDvdI2ptr = graph;
    gpIFSptr = graph;
    gpIMFptr = graph;
    gpIBAptr = graph;
    return 1;
}

int fnStartSendVideoAudioData(quarn::VideoDataCallback video, quarn::AudioDataCallback audio,
                              uint8_t*, uint8_t*, std::atomic<uint32_t>* controlBlock)
{
    std::lock_guard lock(libraryMutex);
    if (!latestGraph) return 1;
    // One callback is enough to register, as CallbackFeed copes with a missing one. Unregistering
    // also lifts the hold and the converting state, because the block is no longer watched
    // afterwards.
    if (!video && !audio) {
        latestGraph->SetDataFeed(nullptr);
        latestGraph->HoldDelivery(false);
        latestGraph->SetConverting(false);
        latestBlock = nullptr;
        return 1;
    }
    auto feed = std::make_unique<CallbackFeed>(video, audio);
    latestGraph->SetDataFeed(feed.get());
    feeds.push_back(std::move(feed));
    // Heeded at once, then watched.
    latestBlock = controlBlock;
    if (controlBlock) {
        latestGraph->HoldDelivery(controlBlock[quarn::kControlPause] == 1);
        latestGraph->SetConverting(controlBlock[quarn::kControlClockMode] == quarn::kClockModeConverting);
        WatchControlBlock();
    }
    return 1;
}

}  // extern "C"
