/*
 * Keeps the two output factories in atomics for later graphs to read, and turns decibel volumes
 * into linear gain.
 */
#include "media/graph/MediaOutputs.h"

#include <atomic>
#include <cmath>

namespace quarn {

namespace {

std::atomic<std::unique_ptr<IVideoOutput> (*)()> videoFactory{nullptr};
std::atomic<std::unique_ptr<IAudioOutput> (*)()> audioFactory{nullptr};

}  // namespace

void SetMediaOutputs(MediaOutputs outputs)
{
    videoFactory = outputs.video;
    audioFactory = outputs.audio;
}

MediaOutputs CurrentMediaOutputs()
{
    return {videoFactory.load(), audioFactory.load()};
}

double LinearVolume(int32_t hundredthsDb)
{
    if (hundredthsDb <= -10000) return 0.0;
    if (hundredthsDb >= 0) return 1.0;
    // Amplitude gains tenfold per 20 dB, or 2000 hundredths: -2000 gives 0.1.
    return std::pow(10.0, hundredthsDb / 2000.0);
}

}  // namespace quarn
