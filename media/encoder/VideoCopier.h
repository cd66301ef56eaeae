#pragma once

// The disc's MPEG-2 picture written as it is: the elementary stream cut into its pictures (each
// with the sequence and group headers before it), every picture timed by its place in its group
// (temporal reference) and the fields it is shown for, from the timestamps the disc gives some
// of them. Soft pulldown stays in the pictures' flags and in their times: film shows at
// 23.976 pictures a second, as the disc shows it. A copy that starts in an open group leaves out
// the pictures before its first key frame (they need the group before it).

#include <cstdint>
#include <string>
#include <vector>

#include "media/encoder/TrackWriter.h"

struct AVPacket;

namespace quarn {

class VideoCopier : public TrackWriter {
public:
    VideoCopier(const EncoderTrack& track, Emit emit);
    ~VideoCopier() override;

    bool Describe(AVStream* stream) override;
    bool Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size) override;
    bool Finish() override;

    // One picture as the stream gives it, for the timing (public for the tests' sake).
    struct Picture {
        std::vector<uint8_t> data;  // the access unit: headers before it, picture, slices
        int64_t pts90k = -1;        // from the packet its picture header starts in
        int temporalReference = 0;
        int type = 0;               // 1 I, 2 P, 3 B
        int fields = 2;             // shown for: 2, 3 with a repeated field, 1 for a field picture
        bool groupStart = false;    // a group of pictures header comes before it
        bool closedGroup = false;
        int64_t showAt90k = -1;     // worked out
        int64_t decodeAt90k = -1;
    };
    // Works out when each picture of one group (in decode order) shows and is decoded: from the
    // first that has a timestamp, else from after: the previous group's end (-1: unknown).
    // fieldTicks: a field's length in 90 kHz. Returns where the group's showing ends.
    static double TimeGroup(std::vector<Picture>& group, double fieldTicks, double after);

private:
    void Scan();
    void EndUnit(size_t end);
    void ReadHeaders(Picture& picture);
    bool FlushGroup();
    // The timestamp of the packet a picture header starts in, when it is the first to start
    // there (a packet's timestamp is its first picture's); -1 otherwise.
    int64_t TakePtsAt(size_t offset);

    std::vector<uint8_t> buffer_;  // the stream not yet cut into pictures
    size_t scanned_ = 0;           // bytes of buffer_ searched for start codes
    size_t unitStart_ = 0;         // where the current access unit starts in buffer_
    bool unitHasPicture_ = false;
    size_t pictureAt_ = 0;         // where its picture header starts
    struct Timed {
        size_t offset;
        int64_t pts90k;
        bool taken = false;
    };
    std::vector<Timed> times_;     // the timestamps of the packets in buffer_
    std::vector<Picture> group_;   // the current group, in decode order
    double fieldTicks_ = 1501.5;   // 29.97 Hz until a sequence header says
    double groupEnd_ = -1;         // where the last group written ends showing
    int64_t lastDecode_ = INT64_MIN;
    bool firstGroup_ = true;
    AVPacket* packet_ = nullptr;
};

}  // namespace quarn
