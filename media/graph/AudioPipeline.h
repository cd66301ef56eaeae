#pragma once

// The DVD graph's audio thread: decodes the audio queue's packets of the chosen stream (MPEG,
// AC-3, DTS, LPCM) into interleaved 16-bit sound, hands each block to the data feed, waits for
// the clock and plays it when the feed leaves it to the listener.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "media/graph/DvdPacketQueue.h"
#include "media/graph/GraphContext.h"
#include "media/graph/MediaOutputs.h"

namespace quarn {

class AudioPipeline {
public:
    AudioPipeline(GraphContext& context, DvdPacketQueue& queue);
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline&) = delete;
    AudioPipeline& operator=(const AudioPipeline&) = delete;

    // Where the sound is played (may be none); before Start.
    void SetOutput(std::unique_ptr<IAudioOutput> output) { output_ = std::move(output); }
    void Start();
    void Join();

    // Hundredths of a decibel, -10000 .. 0.
    void SetVolume(int32_t volume);
    int32_t Volume() const { return volume_; }

private:
    void Loop();

    GraphContext& context_;
    DvdPacketQueue& queue_;
    std::thread thread_;
    std::unique_ptr<IAudioOutput> output_;  // fed from the audio thread
    std::atomic<int32_t> volume_{0};
};

}  // namespace quarn
