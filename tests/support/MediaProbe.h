#pragma once

// What an encoded file holds, read back with libavformat and libavcodec: its streams, and
// decoded measurements of its first picture and its sound.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quarn::test {

// A subtitle cue of a file: when it shows and goes (seconds from the file's start) and where
// its picture lies.
struct ProbedCue {
    double startS = 0;
    double endS = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool forced = false;
    int visiblePixels = 0;  // pixels of the cue's picture that are not transparent
};

struct ProbedStream {
    std::string type;   // "video", "audio" or "subtitle"
    std::string codec;  // FFmpeg's decoder name, e.g. "mpeg4", "aac"
    uint32_t codecTag = 0;
    std::string profile;       // the codec's profile name, e.g. "High"; "" when it has none
    int level = 0;             // the codec's level (H.264: 31 for 3.1)
    int sarNum = 0, sarDen = 0;  // the stored sample aspect ratio (0/0 when the file says none)
    int64_t bitRate = 0;       // as the file declares it, bits per second
    int width = 0;
    int height = 0;
    double frameRate = 0;
    double displayAspect = 0;
    int sampleRate = 0;
    int channels = 0;
    int frames = 0;            // decoded pictures (video) or packets (audio)
    double durationS = 0;      // from the stream's packets
    double rms = 0;            // audio: root mean square of the decoded samples, 0..1
    double toneHz = 0;         // audio: frequency of a pure tone, from the mix's zero crossings
    // audio: the tone of each 50 ms of the mix, in order (silence gives 0), so a tone that
    // changes or two tones taking turns show up where the average hides them
    std::vector<double> windowToneHz;
    // video: the frame number each picture carries in its barcode (the test discs' counting
    // strip: 12 bits, least significant on the left, across the top tenth), in decoding order
    std::vector<int> frameCodes;
    // video: each picture's presentation time in seconds, beside frameCodes
    std::vector<double> frameTimesS;
    // audio: where each silence of 50 ms or more in the mix begins, in seconds (the test discs'
    // sync marks)
    std::vector<double> silenceStartsS;
    std::string language, title;  // the stream's tags
    bool isDefault = false, forced = false;
    std::vector<uint8_t> bytes;   // audio: its packets' data, in order
    std::vector<ProbedCue> cues;  // subtitles: every cue, decoded
};

// A sync mark found in a file: the picture whose barcode starts a mark, and how far the
// silence of that mark starts after it (negative: the sound is early).
struct SyncMark {
    int frameCode = 0;
    double offsetMs = 0;
};

struct ProbedChapter {
    double startS = 0;
    double endS = 0;
    std::string title;
};

struct ProbedFile {
    bool ok = false;
    std::string format;  // FFmpeg's demuxer name
    std::vector<ProbedChapter> chapters;
    std::map<std::string, std::string> tags;  // the file's metadata
    std::vector<ProbedStream> streams;
    // The luma plane of the first decoded picture at or after the time asked for (video files).
    int lumaWidth = 0;
    int lumaHeight = 0;
    std::vector<uint8_t> luma;

    const ProbedStream* Video() const;
    const ProbedStream* Audio() const;
    // The streams of a type, in the file's order.
    std::vector<const ProbedStream*> OfType(const std::string& type) const;
    // Mean luma of a rectangle of the first picture.
    double MeanLuma(int x, int y, int w, int h) const;
};

// One channel of a file's first sound stream, decoded: its peak (full scale 1.0) and the
// amplitude of each tone asked for (a sine of amplitude a reads a), measured after the first
// half second.
struct ChannelLevels {
    double peak = 0;
    std::vector<double> toneAmplitudes;
};
// Empty when the file has no sound stream it can decode.
std::vector<ChannelLevels> ToneLevels(const std::string& path, const std::vector<double>& tonesHz);

// pictureAtS: seconds after the video's first picture for the picture kept in luma.
ProbedFile Probe(const std::string& path, double pictureAtS = 0);

// The sync marks of the test discs in a probed file (sound stream `audio` of its sound
// streams): a silence begins with every picture numbered period * k + at. Each silence is
// paired with the mark picture nearest to it.
std::vector<SyncMark> SyncMarks(const ProbedFile& file, int period, int at, int audio = 0);

}  // namespace quarn::test
