#pragma once

// The decoder library as C entry points, for callers that speak its original form: build the
// DVD playback graph for a path and hand out its eight interfaces, and register a data feed
// of two callbacks with a control block. The program itself owns its graph (DvdGraph) and
// gives it an IDataFeed.

#include <atomic>
#include <cstdint>

#include "media/graph/DvdGraph.h"

namespace quarn {

// The callbacks of fnStartSendVideoAudioData, on the graph's video and audio threads. The
// video callback's answer is not used. The audio callback answers 0 when nobody converts (the
// sound is played), -1 while the player fast-forwards to the main movie and 1 while converting.
using VideoDataCallback = int (*)(int32_t width, int32_t height, int64_t first, int64_t second,
                                  const DvdPicture* picture);
using AudioDataCallback = int (*)(int32_t channels, int32_t sampleRate, int32_t samples,
                                  int64_t time, uint8_t* data);

// The control block's words the graph heeds: the clock-mode flags (1 normal, 2 fast, 4
// converting) and the pause word (1: hold delivery back).
inline constexpr int kControlClockMode = 6;
inline constexpr int kControlPause = 7;
inline constexpr uint32_t kClockModeConverting = 4;

}  // namespace quarn

// The graph's eight interfaces, set by each successful fpCreateDVDGraph. Each holds one
// reference, which the taker owns: it releases the previous graph's pointer and keeps these
// without adding a reference.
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
// buffers are not used; the control block has eight words, of which words 6 and 7 are read at
// each delivery. Returns 1.
int fnStartSendVideoAudioData(quarn::VideoDataCallback video, quarn::AudioDataCallback audio,
                              uint8_t* scratch1, uint8_t* scratch2, std::atomic<uint32_t>* controlBlock);
}
