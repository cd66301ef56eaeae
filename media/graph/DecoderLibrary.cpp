/*
 * Exports the newest DVD graph to C callers as eight global interface pointers, all to the same
 * object. Creating a graph sets them, forgetting that graph clears them, and a data feed goes to
 * the graph remembered here. One mutex covers these steps.
 */
#include "media/graph/DecoderLibrary.h"

#include <mutex>

using quarn::DvdGraph;

namespace {

std::mutex libraryMutex;
DvdGraph* latestGraph = nullptr;  // guarded by libraryMutex; not owned

}  // namespace

void quarn::ForgetDvdGraph(DvdGraph* graph)
{
    std::lock_guard lock(libraryMutex);
    // An older graph may be forgotten after a newer one took its place; the pointers then belong
    // to the newer one and must stay.
    if (latestGraph != graph) return;
    latestGraph = nullptr;
    gpIMCptr = nullptr;
    gpIMEptr = nullptr;
    gpIVWptr = nullptr;
    gpIDvdC2ptr = nullptr;
    gpIDvdI2ptr = nullptr;
    gpIFSptr = nullptr;
    gpIMFptr = nullptr;
    gpIBAptr = nullptr;
}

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
    // One reference per exported pointer: whoever takes them releases each once.
    DvdGraph* graph = DvdGraph::Create(path, 8);
    if (!graph) return 0;
    std::lock_guard lock(libraryMutex);
    latestGraph = graph;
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
    // The lock is held through the call, so ForgetDvdGraph waits until the feed is set. Without a
    // graph nothing is stored, and the answer is still 1.
    if (latestGraph) latestGraph->SetDataFeed(video, audio, controlBlock);
    return 1;
}

}  // extern "C"
