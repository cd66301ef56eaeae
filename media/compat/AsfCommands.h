#pragma once

// The ASF writer's C form: commands 0-3 on one reused record, for the C entry point FFASFCMD.
// The program itself speaks AsfWriter's typed calls.

#include <cstdint>

#include "media/encoder/AsfWriter.h"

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

// The record's command on the writer: 0 opens, 1 writes a picture, 2 a sound block, 3 closes.
// False with the writer's reason (or an unknown command's) when it fails.
bool RunAsfCommand(AsfWriter& writer, int command, const FFASF_CmdPara_t& record, std::string& error);

}  // namespace quarn
