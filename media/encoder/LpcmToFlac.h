#pragma once

// A DVD LPCM stream kept without loss where a container takes no PCM of the disc's kind: the
// packets decoded (FFmpeg's pcm_dvd) and written as FLAC at the stream's own rate, channels and
// sample size. The samples are timed by the first packet's time and counted on from there; a
// packet whose time lies far from the count (damage skipped) starts the count again.

#include "media/encoder/TrackWriter.h"

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;

namespace quarn {

class LpcmToFlac final : public TrackWriter {
public:
    LpcmToFlac(const EncoderTrack& track, Emit emit);
    ~LpcmToFlac() override;

    bool Describe(AVStream* stream) override;
    bool Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size) override;
    bool Finish() override;

private:
    bool OpenEncoder(const AVFrame* decoded);
    bool EncodeFrom(bool final);
    bool Drain(const AVFrame* frame);

    AVCodecContext* decoder_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* block_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVPacket* encoded_ = nullptr;
    AVStream* stream_ = nullptr;
    int64_t firstSample100ns_ = -1;  // the time of the fifo's next sample
    int64_t queued_ = 0;             // samples decoded since then
    bool started_ = false;           // the first frame was joined at its start
};

}  // namespace quarn
