#pragma once

// One stream a conversion run writes: the pictures or the sound the graph decodes for the
// encoder, or a track written from the disc's own packets. Each has its queue, with one producer
// (the graph's video or audio thread, or its reader) and the run's worker as the consumer; the
// stream's end travels as an item behind its last data.

#include <atomic>
#include <cstdint>
#include <memory>

#include "conversion/IOutputSink.h"
#include "conversion/MediaQueue.h"

namespace quarn {

struct RunStream {
    RunStream(StreamKind kind, int32_t track, int32_t slots, size_t slotBytes)
        : kind(kind), track(track), queue(std::make_unique<MediaQueue>(slots, slotBytes)), paced(kind != StreamKind::Packets)
    {
    }

    const StreamKind kind;
    const int32_t track;  // the sink's track (Packets)
    const std::unique_ptr<MediaQueue> queue;
    // The merge orders its items with the other paced streams' and the run ends when every
    // paced stream has: the pictures and the sound the graph decodes, and in a copy the picture's
    // and the sound's packets. Other packets come ahead of what they go with and are written as
    // they come. Set before the worker starts.
    bool paced;
    // The merge waits for this stream's next item before it writes a later one of another.
    // Packets come from the reader, ahead of what the decoders make of the same time, and a
    // subtitle stream may hold none for minutes: they are never waited for. Set before the
    // worker starts.
    bool waitedFor = true;
    std::atomic<bool> ended{false};  // its end is queued (by its producer; reset at the start)
};

}  // namespace quarn
