#pragma once

// The sound an encoding job encodes from what the graph decoded (16-bit interleaved): its
// volume, its rate and channels (a 5.1 mixed down) and the gaps of the source's timeline filled
// with silence in libavfilter, cut into the codec's frames and encoded with the profile's codec,
// or AMR-NB through libopencore-amrnb. Called on one thread at a time (the job's sound lane).

#include <cstdint>
#include <string>

#include "media/encoder/CodecOutput.h"
#include "media/encoder/EncoderOptions.h"
#include "media/encoder/FilterGraph.h"

struct AVAudioFifo;
struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace quarn {

class AudioEncoder {
public:
    // codec: the profile's; null for AMR-NB.
    AudioEncoder(const EncoderOptions& options, const AVCodec* codec, EmitPacket emit);
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    // Opens the codec for sound of inputChannels at inputRate and adds the stream to output.
    bool Open(AVFormatContext* output, int inputChannels, int inputRate);
    AVStream* Stream() const { return stream_; }
    // The codec's priming in 100 ns units (the silence it puts before the sound), 0 when none.
    int64_t Priming100ns() const;
    // Sound is timed from origin (100 ns on the source's timeline): the file's start, less
    // whatever lead the container needs.
    void SetOrigin(int64_t origin) { origin_ = origin; }
    // One block; a change of channels or rate rebuilds the filters without a break.
    bool Feed(int channels, int sampleRate, int64_t time100ns, const uint8_t* samples, int size);
    // What the filters hold, the last frame (padded where the codec wants whole frames), then
    // what the codec holds.
    bool Finish();
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string reason);
    bool BuildGraph(int channels, int rate);
    bool Pull();
    bool Drain();
    bool Queue(const AVFrame* samples);
    bool EncodeQueued(bool final);
    bool EncodeAmr(const AVFrame* samples);
    bool Encode(const AVFrame* frame);

    const EncoderOptions& options_;
    const AVCodec* codec_;
    const EmitPacket emit_;
    std::string error_;
    AVCodecContext* context_ = nullptr;
    void* amr_ = nullptr;
    AVStream* stream_ = nullptr;
    FilterGraph graph_;
    int graphChannels_ = 0, graphRate_ = 0;
    int64_t origin_ = 0;
    // Filtered sound waits here until a whole encoder frame is there, so the filters can be
    // rebuilt when the source's format changes without a short frame mid-stream.
    AVAudioFifo* fifo_ = nullptr;
    int frameSamples_ = 0;
    int64_t filteredSamples_ = 0;  // samples the filters produced so far
    int64_t encodedSamples_ = 0;   // samples handed to the codec so far
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace quarn
