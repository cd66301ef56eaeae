#pragma once

// A DVD sound stream written encoded from the disc's own packets, where the container cannot take
// it as it is: LPCM kept without loss as FLAC (at its own rate, channels and sample size), or any
// DVD format (AC-3, DTS, MPEG, LPCM) made AAC with the profile's channels and bit rate for a file
// that holds several tracks (the stream the graph decodes is encoded by the job itself). Coded
// formats are cut into frames by FFmpeg's parser first. The samples are timed by the first timed
// frame and counted on from there; a frame whose time lies far from the count (damage skipped)
// starts the count again.

#include "media/encoder/TrackWriter.h"

struct AVAudioFifo;
struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct SwrContext;

namespace quarn {

class SoundEncoder final : public TrackWriter {
public:
    SoundEncoder(const EncoderTrack& track, Emit emit);
    ~SoundEncoder() override;

    bool Describe(AVStream* stream) override;
    bool Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size) override;
    bool Finish() override;

private:
    bool AddLpcm(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size);
    bool Decode(AVPacket* packet);  // packet->pts: 100 ns, or none
    bool Take(const AVFrame* decoded);
    bool EncodeFrom(bool final);
    bool Drain(const AVFrame* frame);

    bool lpcm_ = false;
    AVCodecParserContext* parser_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    SwrContext* converter_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* converted_ = nullptr;
    AVFrame* block_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVPacket* encoded_ = nullptr;
    int64_t firstSample100ns_ = -1;  // the time of the count's first sample
    int64_t queued_ = 0;             // samples handed to the encoder since then
    bool started_ = false;           // LPCM: the first frame was joined at its start
};

}  // namespace quarn
