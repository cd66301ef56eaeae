#pragma once

// The Windows Media (ASF) writer: one file at a time, driven by commands on one reused record.
// Its options come from the record, not from an argument vector: WMV video, WMA audio, ASF.
// Calls may come from different threads (open on the conversion worker, close on the GUI
// thread); the job underneath serialises them.

#include <cstdint>
#include <string>

#include "media/encoder/EncoderJob.h"

extern "C" {

// The ASF writer's command record: zero-filled before command 0, reused until command 3.
struct FFASF_CmdPara_t {
    int32_t inputWidth;          // command 0: first queued picture
    int32_t inputHeight;
    double sourceFrameRate;      // command 0: the DVD's frame rate
    int32_t inputChannels;       // command 0: first queued audio block
    int32_t inputSampleRate;
    int32_t bitsPerSample;       // always 16
    // command 0: how the picture fits the output size (0 stretch, 1 pad, 2 crop) and the
    // source's display aspect ratio (0: the pictures' own shape)
    int32_t aspectMode;
    int32_t aspectX;
    int32_t aspectY;
    uint8_t reserved1[24];
    int64_t time;                // commands 1, 2: sample time, 100 ns units
    const void* data;            // commands 1, 2: sample data
    int32_t size;                // commands 1, 2: bytes
    int32_t outputWidth;         // command 0
    int32_t outputHeight;
    int32_t videoBitrate;        // bits per second, 1024 to the kbit
    int32_t reserved2;
    double outputFrameRate;      // 23.976 when the settings have none
    int32_t outputChannels;      // 2 when the settings have none
    int32_t outputSampleRate;    // 44100 when the settings have none
    int32_t audioBitrate;        // bits per second, 1024 to the kbit
    const char* outputPath;
};

enum FFASFCommand { kAsfOpen = 0, kAsfVideo = 1, kAsfAudio = 2, kAsfClose = 3 };

}  // extern "C"

namespace quarn {

class AsfWriter {
public:
    // Command 0 opens the output, 1 writes one picture, 2 one audio block, 3 finishes the file.
    // False, with Error() saying why, on failure.
    bool Command(int command, const FFASF_CmdPara_t& record);
    std::string Error() const;

    // The encoder options command 0 opens the output with.
    static EncoderOptions OptionsFor(const FFASF_CmdPara_t& record);

private:
    bool Fail(std::string reason);

    EncoderJob job_;
    mutable std::mutex errorMutex_;
    std::string error_;  // guarded by errorMutex_: the last failing command's reason
};

}  // namespace quarn
