#pragma once

// What the DVD graph's threads share: the disc's facts, the events on their way to the host,
// the stream clock, the data feed with the flush generation that guards it, where a jump to a
// time applies, and what is presented. The reader thread, the video and audio threads and the
// GUI thread's calls each own the rest of their state.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "media/graph/DvdDisc.h"
#include "media/graph/DvdTypes.h"
#include "media/graph/GraphEvents.h"
#include "media/graph/IDataFeed.h"
#include "media/graph/PacketTap.h"
#include "media/graph/PlaybackClock.h"

namespace quarn {

// What the pictures on screen belong to, updated as they are presented.
struct Presented {
    int domain = DVD_DOMAIN_Stop;
    int title = 0;
    int chapter = 0;
    int titleSet = 0;
    int audioStream = 0;        // logical
    int subpictureStream = 0;   // logical
    bool subpictureOn = false;
    int buttons = 0;
    int button = 0;
};

struct GraphContext {
    DvdDisc disc;  // opened before the threads start; read-only then
    GraphEvents events;
    PlaybackClock clock;
    std::atomic<bool> stopThreads{false};

    // Bumped by every flush. A picture or a sound block is handed to the feed with its
    // stream's delivery mutex held, and the flush holds both while it bumps the generation:
    // once a flush is done, nothing from before it reaches the feed.
    std::atomic<uint64_t> generation{0};
    std::mutex videoDeliveryMutex;
    std::mutex audioDeliveryMutex;
    std::atomic<IDataFeed*> feed{nullptr};
    // The streams a conversion takes as they are, handed over by the reader.
    PacketTap tap;

    // Set by the GUI thread, read by the video thread.
    std::atomic<int> stepsLeft{0};
    std::atomic<DVD_DEINTERLACE> deinterlace{DVD_Deinterlace_Auto};
    std::atomic<double> backwards{0};  // backward scanning speed, 0 when not
    // A copy of the disc's streams takes them from the reader as they are: the decoders pass
    // the events, times and ends on and decode nothing (set by the GUI thread).
    std::atomic<bool> copying{false};

    // After a jump to a time: the title time before which pictures (and sound) are not
    // delivered, from the flush of generation seekGeneration on. Guarded by seekMutex.
    std::mutex seekMutex;
    int64_t seekTarget90k = -1;
    int64_t audioSeekTarget90k = -1;
    uint64_t seekGeneration = 0;

    // What is presented, and the title time of the latest presented picture.
    std::mutex presentedMutex;  // guards presented
    Presented presented;
    std::atomic<int64_t> presentedTitleTime90k{-1};
    // The navigator's stream choices as soon as it makes them (-1: none yet), for the
    // queries; what is presented follows in stream order.
    std::atomic<int> chosenAudio{-1}, chosenSpu{-1}, chosenSpuOn{-1};

    // A flush (or the graph's end) came after generation g.
    bool Cancelled(uint64_t g) const { return stopThreads || generation != g; }
    bool HoldWhilePaused(uint64_t g)
    {
        return clock.HoldWhilePaused([this, g] { return Cancelled(g); });
    }
    bool WaitUntilDue(int64_t streamTime, uint64_t g)
    {
        return clock.WaitUntilDue(streamTime, [this, g] { return Cancelled(g); });
    }
    // Tells the feed that the title's pictures (video) or sound have all been delivered. Not
    // held back, neither while paused nor while deliveries are held: a stop ends the title's
    // streams, and a run about to start learns at once that its title cannot be read.
    void DeliverEnd(bool video, uint64_t g)
    {
        std::lock_guard delivering(video ? videoDeliveryMutex : audioDeliveryMutex);
        if (generation != g) return;  // an end from before a flush is no end of what follows
        if (IDataFeed* f = feed) {
            if (video) f->OnVideoEnd();
            else f->OnAudioEnd();
        }
    }
};

}  // namespace quarn
