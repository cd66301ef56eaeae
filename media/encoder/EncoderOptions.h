#pragma once

// What one encoding job writes: codecs, picture fit, rates and container. Built as a value by
// the program, or read from the encoder library's argument vector, where each option takes the
// next element as its value, whatever it starts with, and the one element that is no option nor
// value is the output path.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/encoder/ScaleOptions.h"

namespace quarn {

// A chapter mark of the file: where it starts (100 ns from the file's start) and its name.
struct EncoderChapter {
    int64_t start100ns = 0;
    std::string title;
    bool operator==(const EncoderChapter&) const = default;
};

// A stream the job writes from the disc's own packets (fed by the packet calls, by its place in
// the options' list): copied, or for LPCM made FLAC. Each says what it is to a player.
struct EncoderTrack {
    enum Kind { kAudio, kSubtitle, kVideo };
    Kind kind = kAudio;
    // The disc's: "ac3", "dts", "mp2", "pcm_dvd" (LPCM), "dvd_subtitle", "mpeg2video"
    std::string codec;
    std::string writtenAs = "copy";  // "copy", or the encoder it becomes ("flac", "aac", "pcm_s16le")
    int sampleRate = 0;         // sound
    int channels = 0;
    int bits = 0;               // LPCM's sample size
    int64_t bitRate = 0;        // an encoded track's bits per second (0: the encoder's own)
    int width = 0, height = 0;  // the picture: its size; subtitles: the picture they are drawn on
    int aspectX = 0, aspectY = 0;  // the picture's display shape (4:3, 16:9); 0: unsaid
    std::vector<uint32_t> palette;  // subtitles: the 16 colours, 0xRRGGBB
    std::string language;       // ISO 639-2 ("eng"); empty: unsaid
    std::string title;
    bool isDefault = false;
    bool forced = false;        // a player shows it whatever the user chose
    bool forcedOnly = false;    // subtitles: only the cues the disc marks as forced
    bool operator==(const EncoderTrack&) const = default;
};

struct EncoderOptions {
    std::string input;         // -i: "ffencoder" (fed by the feeding calls) or a file
    bool video = true;         // false after -vn
    bool audio = true;         // false after -an
    std::string videoCodec;    // -vcodec, as given
    int width = 0;             // -s: size of the picture area
    int height = 0;
    int padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;
    uint32_t padColor = 0;     // -padcolor RRGGBB
    int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
    double frameRate = 0;      // -r
    int64_t videoBitrate = 0;  // -b, bits per second
    int quality = 0;           // -crf: constant quality (1..51) instead of a bitrate; 0: none
    int64_t maxVideoBitrate = 0;  // -maxrate, bits per second: the cap of constant quality
    double aspect = 0;         // -aspect, display width / height; 0: square pixels
    std::string audioCodec;    // -acodec, as given
    int channels = 0;          // -ac
    int volume = 256;          // -vol: 1/256 of the source level
    int64_t audioBitrate = 0;  // -ab, bits per second
    int sampleRate = 0;        // -ar
    std::string format;        // -f, as given
    int64_t maxFrames = -1;    // -vframes
    double seekSeconds = 0;    // -ss
    std::vector<EncoderChapter> chapters;  // -chapter START100NS:NAME, in order; each ends where the next starts
    int64_t end100ns = 0;      // -end: where the last chapter ends (the file's expected length; 0: unknown)
    std::vector<std::pair<std::string, std::string>> metadata;  // -metadata KEY=VALUE, in order
    std::string audioLanguage;  // -alang: the encoded sound's language (ISO 639-2)
    std::string audioTitle;     // -atitle
    bool audioDefault = true;   // -adefault 0: beside the tracks, the encoded sound is not the one a player starts with
    std::vector<EncoderTrack> tracks;  // -track, in order: the streams written from the disc's packets
    std::string output;
};

// A rate in kbit/s as bits per second (1000 bits to the kbit, as FFmpeg counts them).
int64_t KbitToBits(double kbit);

// "16:9", "4:3" or "1.7778" as display width / height; false for anything else.
bool ParseAspectText(std::string_view text, double& aspect);

// Sets the picture's size, pads and crops from a fit (nothing when the fit is not valid).
void ApplyFit(EncoderOptions& options, const PictureFit& fit);

// Why options built as a value cannot make a job ("" when they can): values outside what the
// argument vector accepts.
std::string CheckEncoderOptions(const EncoderOptions& options);

// The options as the argument vector that reads back into them (without the null slot 0), for
// logs and the encoder library's C callers.
std::vector<std::string> FormatEncoderOptions(const EncoderOptions& options);

// Fills options from argv[1..argc-1] (argv[0] is the unused null slot). Returns false with a
// reason for the user on an unknown option, a missing or bad value, or no output path.
bool ParseEncoderOptions(int argc, const char* const* argv, EncoderOptions& options,
                         std::string& error);

}  // namespace quarn
