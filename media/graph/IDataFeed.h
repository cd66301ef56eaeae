#pragma once

// The data feed of a conversion: what the graph decodes, handed over as it is delivered.
// Called on the graph's video and audio threads (one producer each); a call may wait (a full
// queue is the conversion's back-pressure).

#include <cstdint>

#include "media/graph/DvdPicture.h"

namespace quarn {

// What becomes of a block of sound after the feed has seen it.
enum class SoundUse : int {
    Play = 0,    // nobody converts: it is for the listener
    Silent = -1, // the fast run to the main movie: not played
    Taken = 1,   // converted: not played
};

class IDataFeed {
public:
    virtual ~IDataFeed() = default;
    // One decoded picture, lent for the call (copy what is kept). first is the graph's base
    // time, second the picture's stream time, both in 100 ns units.
    virtual void OnVideoFrame(int32_t width, int32_t height, int64_t first, int64_t second,
                              const DvdPicture& picture) = 0;
    // samples x channels of interleaved 16-bit sound at time (100 ns units).
    virtual SoundUse OnAudioBlock(int32_t channels, int32_t sampleRate, int32_t samples, int64_t time,
                                  const uint8_t* data) = 0;
    // The title being read was left (for another title, a menu or the stop): every picture,
    // or every block of sound, of it has been delivered. Each comes in its stream's order,
    // on that stream's thread.
    virtual void OnVideoEnd() {}
    virtual void OnAudioEnd() {}
};

}  // namespace quarn
