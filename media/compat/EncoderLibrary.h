#pragma once

// The encoder library and the Windows Media (ASF) writer as C entry points over one job each,
// for callers that speak the libraries' original form (the program itself uses EncoderJob and
// AsfWriter as values). Start on the GUI thread, feed from the conversion worker, stop
// once. Every call returns 1 on success and 0 on failure; fnEncoderLastError gives the reason.
//
// Names the profiles use that FFmpeg knows otherwise (said once, here): libfaac is FFmpeg's
// "aac"; wmav3 (no encoder) is written as wmav2; wmv3 (no WMV 9 encoder) as wmv2 in ASF;
// libamr_nb goes through libopencore-amrnb; "ogg" audio is libvorbis; containers aac -> adts,
// m4a -> ipod, wma -> asf, mpg -> mpeg.

#include <cstdint>

#include "media/compat/AsfCommands.h"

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

// Command 0 opens the output, 1 writes one picture, 2 one audio block, 3 finishes the file.
int FFASFCMD(int command, FFASF_CmdPara_t* parameters);
const char* FFASFLastError();

}  // extern "C"
