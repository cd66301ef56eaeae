#pragma once

// The encoder library's argument vector, read the way the program's builders write it: each
// option takes the next element as its value, whatever it starts with; the one element that is
// no option nor value is the output path.

#include <cstdint>
#include <string>

namespace quarn {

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
    double aspect = 0;         // -aspect, display width / height; 0: square pixels
    std::string audioCodec;    // -acodec, as given
    int channels = 0;          // -ac
    int volume = 256;          // -vol: 1/256 of the source level
    int64_t audioBitrate = 0;  // -ab, bits per second
    int sampleRate = 0;        // -ar
    std::string format;        // -f, as given
    int64_t maxFrames = -1;    // -vframes
    double seekSeconds = 0;    // -ss
    std::string output;
};

// Fills options from argv[1..argc-1] (argv[0] is the unused null slot). Returns false with a
// reason for the user on an unknown option, a missing or bad value, or no output path.
bool ParseEncoderOptions(int argc, const char* const* argv, EncoderOptions& options,
                         std::string& error);

}  // namespace quarn
