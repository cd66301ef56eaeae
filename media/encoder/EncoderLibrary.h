#pragma once

// The encoder library and the Windows Media (ASF) writer, as the program calls them: C entry
// points over one job at a time. Start on the GUI thread, feed from the conversion worker, stop
// once. Every call returns 1 on success and 0 on failure; fnEncoderLastError gives the reason.
//
// Names the profiles use that FFmpeg knows otherwise (said once, here): libfaac is FFmpeg's
// "aac"; wmav3 (no encoder) is written as wmav2; wmv3 (no WMV 9 encoder) as wmv2 in ASF;
// libamr_nb goes through libopencore-amrnb; "ogg" audio is libvorbis; containers aac -> adts,
// m4a -> ipod, wma -> asf, mpg -> mpeg.

#include <cstdint>

extern "C" {

// count and vector as CParamContainer hands them over (slot 0 null); aspect X/Y of the source
// and the range's duration in seconds are informational.
int fnStartFFEncoder(int count, char* const* vector, int aspectX, int aspectY, int64_t durationSeconds);
// The size the running job scales pictures to first (0 x 0: none, they keep their size). A
// caller may scale them to it on its own thread; the job then takes them as they are. Returns 0
// when no job is running.
int fnEncoderPictureSize(int* width, int* height);
// One I420 picture of width x height x 3 / 2 bytes; time in 100 ns units.
int fnEncodeVideoData(int width, int height, int64_t time100ns, const uint8_t* picture, int size);
// channels x samples x 2 bytes of interleaved 16-bit audio; time in 100 ns units.
int fnEncodeAudioData(int channels, int sampleRate, int64_t time100ns, const uint8_t* data, int size);
// Finishes and closes the job's file (removes it when the job failed).
int fnStopFFEncoder();
// A whole file-to-file job (the PSP thumbnail): "-i in [-an] [-vframes N] [-s WxH] [-ss S]
// [-f fmt] [-vcodec c] out". Returns when the job is done.
int fnStartFFConvert(int count, char* const* vector);
// Why the last failing call failed ("" after success). Valid until the next call.
const char* fnEncoderLastError();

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
    int32_t videoBitrate;        // bits per second
    int32_t reserved2;
    double outputFrameRate;      // 23.976 when the settings have none
    int32_t outputChannels;      // 2 when the settings have none
    int32_t outputSampleRate;    // 44100 when the settings have none
    int32_t audioBitrate;        // bits per second
    const char* outputPath;
};

enum FFASFCommand { kAsfOpen = 0, kAsfVideo = 1, kAsfAudio = 2, kAsfClose = 3 };

// Command 0 opens the output, 1 writes one picture, 2 one audio block, 3 finishes the file.
int FFASFCMD(int command, FFASF_CmdPara_t* parameters);
const char* FFASFLastError();

}  // extern "C"
