#pragma once

// One encoding job of the encoder library: decoded DVD pictures (I420) and audio (s16,
// interleaved) in, a file out. Its streams each have a writer: the VideoEncoder (pictures fitted
// and encoded), the AudioEncoder (sound mixed, resampled and encoded, AMR-NB included), and a
// TrackWriter a stream written from the disc's own packets (sound copied or made FLAC or AAC,
// subtitles as VobSub); one Muxer interleaves them by time. The output is opened once the first
// data shows what the input is (a short wait for the other stream, so a title without audio
// gives video-only output). Any failure makes every later call fail with a reason, and a failed
// job removes its partial file when stopped. Calls may come from different threads (start on
// the GUI thread, feeding on the conversion worker); one lock serialises them, and the sound is
// encoded on a lane of its own.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/encoder/EncoderOptions.h"

namespace quarn {

class EncoderJob {
public:
    EncoderJob();
    ~EncoderJob();
    EncoderJob(const EncoderJob&) = delete;
    EncoderJob& operator=(const EncoderJob&) = delete;

    // Checks the options, codecs and container; the file itself is created with the first data.
    bool Start(const EncoderOptions& options);
    // The size the job scales every picture to before its crops and pads (known from the
    // options once started); pictures that come at that size are not scaled again. 0 x 0 when
    // the job keeps the pictures' own size or takes none.
    void PictureSize(int& width, int& height) const;
    bool AddVideo(int width, int height, int64_t time100ns, const uint8_t* picture, int size);
    bool AddAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t* data, int size);
    // A packet of the options' track (by its place in their list), as the disc's reader demuxed
    // it; time100ns -1 when it carries none. Before the file is open the packets wait.
    bool AddPacket(int track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int size);
    // Flushes and closes the file. Returns false (and removes the file) when the job failed or
    // nothing was encoded.
    bool Stop();

    bool Running() const;
    std::string Error() const;

    struct State;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;  // guarded by mutex_
};

// Codec and container names of the program's profiles that FFmpeg knows by other names.
std::string EncoderNameFor(const std::string& codec);
std::string MuxerNameFor(const std::string& format);

}  // namespace quarn
