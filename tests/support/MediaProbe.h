#pragma once

// What an encoded file holds, read back with libavformat and libavcodec: its streams, and
// decoded measurements of its first picture and its sound.

#include <cstdint>
#include <string>
#include <vector>

namespace quarn::test {

struct ProbedStream {
    std::string type;   // "video" or "audio"
    std::string codec;  // FFmpeg's decoder name, e.g. "mpeg4", "aac"
    uint32_t codecTag = 0;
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
};

struct ProbedFile {
    bool ok = false;
    std::string format;  // FFmpeg's demuxer name
    std::vector<ProbedStream> streams;
    // The luma plane of the first decoded picture at or after the time asked for (video files).
    int lumaWidth = 0;
    int lumaHeight = 0;
    std::vector<uint8_t> luma;

    const ProbedStream* Video() const;
    const ProbedStream* Audio() const;
    // Mean luma of a rectangle of the first picture.
    double MeanLuma(int x, int y, int w, int h) const;
};

// pictureAtS: seconds after the video's first picture for the picture kept in luma.
ProbedFile Probe(const std::string& path, double pictureAtS = 0);

}  // namespace quarn::test
