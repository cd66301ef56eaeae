#pragma once

// One stream an encoding job writes from the disc's own packets: it takes the packets as the
// reader demuxed them, makes whole frames or cues of them, and hands each to the job's muxer.
// One writer a track (EncoderTrack); SoundCopier, SoundEncoder and SubtitleCopier are the kinds.
// Called on the job's feeding thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/encoder/EncoderOptions.h"

struct AVPacket;
struct AVStream;

namespace quarn {

class TrackWriter {
public:
    // Writes one packet of the track; its times are 100 ns on the source's timeline. False when
    // the file cannot take it.
    using Emit = std::function<bool(AVPacket* packet)>;

    virtual ~TrackWriter() = default;
    // The stream's parameters and what it says of itself, before the file's header.
    virtual bool Describe(AVStream* stream) = 0;
    // One packet as demuxed; time100ns -1 when it carries none.
    virtual bool Add(int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size) = 0;
    // What is still held goes out.
    virtual bool Finish() { return true; }
    const std::string& Error() const { return error_; }

    // FFmpeg's codec id (an AVCodecID) of a DVD sound stream's codec name: "ac3", "dts", "mp2",
    // "pcm_dvd"; AV_CODEC_ID_NONE (0) for others.
    static int DiscSoundCodec(const std::string& name);
    // The writer for track; null with a reason when it cannot be written.
    static std::unique_ptr<TrackWriter> For(const EncoderTrack& track, Emit emit, std::string& error);

protected:
    TrackWriter(const EncoderTrack& track, Emit emit) : track_(track), emit_(std::move(emit)) {}
    bool Fail(std::string reason)
    {
        if (error_.empty()) error_ = std::move(reason);
        return false;
    }
    // Language, title and flags, as every kind says them.
    void DescribeCommon(AVStream* stream) const;
    // data copied with the zeroed tail FFmpeg's parsers read past the end of their input.
    const uint8_t* Padded(const uint8_t* data, int32_t size);

    const EncoderTrack track_;
    const Emit emit_;
    std::string error_;

private:
    std::vector<uint8_t> padded_;
};

}  // namespace quarn
