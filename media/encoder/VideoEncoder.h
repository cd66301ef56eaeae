#pragma once

// The pictures of an encoding job: fitted to the output (scale, crop, pad, aspect and frame rate
// in libavfilter) and encoded with the profile's codec into the file's one picture stream. Each
// picture of the output is the source's picture that begins nearest its time. Called on the
// job's feeding thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "media/encoder/CodecOutput.h"
#include "media/encoder/EncoderOptions.h"
#include "media/encoder/FilterGraph.h"
#include "media/encoder/PictureScaler.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVBufferPool;
struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace quarn {

class VideoEncoder {
public:
    VideoEncoder(const EncoderOptions& options, const AVCodec* codec, EmitPacket emit);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Opens the codec for pictures of inputWidth x inputHeight that follow each other every
    // period100ns (0: unknown) and adds the stream to output. Pictures are timed from origin
    // (100 ns on the source's timeline), the file's start.
    bool Open(AVFormatContext* output, int inputWidth, int inputHeight, int64_t period100ns, int64_t origin);
    AVStream* Stream() const { return stream_; }
    // One I420 picture; one before the origin is left out.
    bool Feed(int width, int height, int64_t time100ns, const uint8_t* picture);
    // The last picture to its end, then what the codec holds.
    bool Finish();
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string reason);
    bool BuildGraph(int width, int height);
    bool Pull();
    bool Drain();
    bool Encode(const AVFrame* frame);

    const EncoderOptions& options_;
    const AVCodec* codec_;
    const EmitPacket emit_;
    std::string error_;
    AVCodecContext* context_ = nullptr;
    AVStream* stream_ = nullptr;
    FilterGraph graph_;
    int graphWidth_ = 0, graphHeight_ = 0;
    AVRational frameRate_{0, 1};
    int64_t origin_ = 0;
    int64_t sourcePeriod100ns_ = 0;  // the pictures' step, 0 when unknown
    int64_t lastPts_ = INT64_MIN;    // of the last picture fed, on the graph's timeline; MIN: none
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    PictureScaler resizer_;
    std::vector<uint8_t> resized_;
    // Buffers for the pictures the filters may keep, reused picture after picture: a fresh
    // allocation each time costs page faults and the heap's trimming (madvise and a TLB flush
    // on every core) for every picture.
    AVBufferPool* picturePool_ = nullptr;
};

}  // namespace quarn
