#pragma once

// Where the pictures of an MPEG-2 video stream end, read from the stream itself: each picture's
// time (the PES timestamp of the packet its picture header starts in) plus how long it is shown
// (a frame period, one and a half with a repeated field, half for a field picture). A disc's
// VOBU end time may run past its last picture (some authoring tools end it with the sound), and
// cells joined on it would leave a gap in the pictures' timeline.

#include <cstdint>

namespace quarn {

class VideoEndTracker {
public:
    // A packet's payload in stream order; pts: its timestamp (90 kHz), -1 when it has none.
    void Feed(const uint8_t* data, int size, int64_t pts);
    // The latest end of a picture fed since the last Restart, -1 when none: of a timed one, or
    // of one its group's timed picture places (see OnHeaderBytes).
    int64_t End() const { return end_; }
    // A frame's length (90 kHz) from the latest sequence header.
    int64_t Period() const { return period_; }
    // From here on a new stretch (a VOBU) is measured.
    void Restart() { end_ = -1; }
    // After a jump: what was read before belongs to nothing that follows.
    void Reset();

private:
    // begunBefore: the start code's first byte was in the previous packet.
    void OnStartCode(uint8_t code, bool begunBefore);
    void OnHeaderBytes();

    uint32_t shift_ = 0xFFFFFFFF;  // the last four bytes seen
    uint8_t header_[4] = {};       // the bytes after a start code that are wanted
    int wanted_ = 0;               // bytes still to collect into header_
    int have_ = 0;
    uint8_t code_ = 0;             // the start code whose bytes are collected
    int64_t packetPts_ = -1;       // the current packet's timestamp, until a picture takes it
    int64_t carriedPts_ = -1;      // the previous packet's, while a start code may still end
    int64_t picturePts_ = -1;      // the current picture's
    bool pictureSeen_ = false;     // a picture header waits for its coding extension
    int temporalReference_ = 0;    // the current picture's place in its group's display order
    int64_t gopStart_ = -1;        // when the group's first picture shows (-1: not known)
    bool gopRepeats_ = false;      // the group repeats fields: its display times are not a frame apart
    int64_t period_ = 3003;        // a frame's length from the sequence header (90 kHz)
    int64_t end_ = -1;
};

}  // namespace quarn
