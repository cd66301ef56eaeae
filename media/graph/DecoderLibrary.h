#pragma once

// The decoder library as the program calls it: build the DVD playback graph for a path, and
// register the data feed of a conversion.

#include <atomic>
#include <cstdint>

#include "media/graph/DvdGraph.h"

namespace quarn {
// Called by a graph as it is destroyed, so the library never hands out a deleted graph.
void ForgetDvdGraph(DvdGraph* graph);
}  // namespace quarn

// The graph's eight interfaces, set by each successful fpCreateDVDGraph. Each holds one
// reference, which the taker owns: it releases the previous graph's pointer and keeps these
// without adding a reference. The library's own reference to the graph goes with them.
extern "C" {
extern quarn::IMediaControl* gpIMCptr;
extern quarn::IMediaEventEx* gpIMEptr;
extern quarn::IVideoWindow* gpIVWptr;
extern quarn::IDvdControl2* gpIDvdC2ptr;
extern quarn::IDvdInfo2* gpIDvdI2ptr;
extern quarn::IVideoFrameStep* gpIFSptr;
extern quarn::IMediaFilter* gpIMFptr;
extern quarn::IBasicAudio* gpIBAptr;

// Non-zero on success. path: a disc device, a folder holding VIDEO_TS, the VIDEO_TS folder or
// an .iso. A path that is not a readable DVD gives 0 and leaves nothing running.
int fpCreateDVDGraph(const char* path);

// Registers the data callbacks (all arguments 0: unregisters) on the latest graph. The scratch
// buffers are the program's (1 MiB each); the control block has eight words. Returns 1.
int fnStartSendVideoAudioData(quarn::VideoDataCallback video, quarn::AudioDataCallback audio,
                              uint8_t* scratch1, uint8_t* scratch2, std::atomic<uint32_t>* controlBlock);
}
