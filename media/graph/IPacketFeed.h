#pragma once

// The streams a conversion takes as they are on the disc: the packets of chosen sound and
// subpicture streams, not decoded, straight from the reader's demuxer on the graph's continuous
// timeline. Called on the graph's reader thread; a call may wait (a full queue is the
// conversion's back-pressure).

#include <cstdint>

namespace quarn {

// One stream of the title to hand over, by its logical number (the picture has none), and the
// feed's number for it.
struct TappedStream {
    enum Kind { kAudio, kSubpicture, kVideo } kind = kAudio;
    int logical = 0;
    int track = 0;
};

// A packet's payload, lent for the call.
struct StreamPacket {
    // 100 ns on the graph's timeline, -1 when the packet carries none (it continues the one before).
    int64_t time100ns = -1;
    // Where that time lies in the title (90 kHz from its start), -1 when it is not known.
    int64_t titleTime90k = -1;
    // Where the frame the time belongs to starts in data (-1: unsaid).
    int32_t unitOffset = -1;
    const uint8_t* data = nullptr;
    int32_t size = 0;
};

class IPacketFeed {
public:
    virtual ~IPacketFeed() = default;
    // A packet's payload of stream track. Sound: AC-3 and DTS without their 4 header bytes, LPCM
    // with its 3, MPEG whole; subpictures without their stream number; the picture's MPEG-2
    // elementary stream as it is.
    virtual void OnStreamPacket(int track, const StreamPacket& packet) = 0;
    // The title being read was left (for another title, a menu or the stop): every packet of
    // track the reader had of it has been handed over.
    virtual void OnStreamEnd(int track) { (void)track; }
};

}  // namespace quarn
