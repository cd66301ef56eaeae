#pragma once

// A DVD sound stream copied bit for bit (AC-3, DTS, MPEG audio): FFmpeg's parser cuts the
// packets' bytes into whole frames, each timed by the packet its first byte came in (the time a
// DVD packet carries is that of the frame starting in it), the rest by the frames' lengths.

#include "media/encoder/TrackWriter.h"

struct AVCodecContext;
struct AVCodecParserContext;

namespace quarn {

class SoundCopier final : public TrackWriter {
public:
    SoundCopier(const EncoderTrack& track, Emit emit);
    ~SoundCopier() override;

    bool Ready() const { return parser_ != nullptr; }
    bool Describe(AVStream* stream) override;
    bool Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size) override;

private:
    bool Cut(const uint8_t* input, int32_t size, int64_t time);

    int codecId_ = 0;
    AVCodecParserContext* parser_ = nullptr;
    AVCodecContext* context_ = nullptr;  // what the parser learns of the stream
    AVPacket* packet_ = nullptr;
    int64_t next100ns_ = -1;             // where the next frame starts when it carries no time
};

}  // namespace quarn
