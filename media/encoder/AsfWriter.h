#pragma once

// The Windows Media (ASF) writer: one file at a time, WMV video, WMA audio, ASF. Its options
// come from what it is told of the source and the output, not from an argument vector. Calls
// may come from different threads (open on the conversion worker, close on the GUI thread);
// the job underneath serialises them. The C entry point's command record is media/compat's.

#include <cstdint>
#include <mutex>
#include <string>

#include "media/encoder/EncoderJob.h"

namespace quarn {

// What the writer opens a file with: the source's first picture and sound, how the picture fits,
// and the output's size, rates and path. Bit rates count 1024 bits to the kbit, as the Windows
// Media profiles give them.
struct AsfOutput {
    int32_t inputWidth = 0, inputHeight = 0;
    double sourceFrameRate = 0;
    int32_t inputChannels = 0, inputSampleRate = 0;
    int32_t aspectMode = 0;       // 0 stretch, 1 pad, 2 crop
    int32_t aspectX = 0, aspectY = 0;  // the source's display shape (0: the pictures' own)
    int32_t outputWidth = 0, outputHeight = 0;
    int32_t videoBitrate = 0;     // bits per second
    double outputFrameRate = 0;   // 23.976 when none
    int32_t outputChannels = 0;   // 2 when none
    int32_t outputSampleRate = 0; // 44100 when none
    int32_t audioBitrate = 0;     // bits per second
    std::string outputPath;
};

class AsfWriter {
public:
    // Each false, with Error() saying why, on failure.
    bool Open(const AsfOutput& output);
    bool WriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size);
    bool WriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data, int32_t size);
    bool Close();
    std::string Error() const;

    // The encoder options a file is opened with.
    static EncoderOptions OptionsFor(const AsfOutput& output);

private:
    bool Done(bool ok);
    bool Fail(std::string reason);

    EncoderJob job_;
    mutable std::mutex errorMutex_;
    std::string error_;  // guarded by errorMutex_: the last failing call's reason
};

}  // namespace quarn
