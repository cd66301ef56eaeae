// Feeds raw decoded input (I420 pictures, s16 stereo audio) to the encoder library as the
// conversion worker does, in time order, and prints the wall time the job took.
//
//   encoder-benchmark VIDEO.yuv AUDIO.pcm WIDTH HEIGHT FPS_NUM FPS_DEN -- ARGUMENT...
//
// ARGUMENT... is the encoder's vector after the null slot ("-i ffencoder ... output").

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "media/compat/EncoderLibrary.h"

int main(int argc, char** argv)
{
    if (argc < 9 || std::strcmp(argv[7], "--") != 0) {
        std::fprintf(stderr, "usage: %s VIDEO.yuv AUDIO.pcm WIDTH HEIGHT FPS_NUM FPS_DEN -- ARGUMENT...\n", argv[0]);
        return 2;
    }
    std::ifstream video(argv[1], std::ios::binary);
    std::ifstream audio(argv[2], std::ios::binary);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const int64_t fpsNum = std::atoll(argv[5]);
    const int64_t fpsDen = std::atoll(argv[6]);
    if (!video || !audio || width <= 0 || height <= 0 || fpsNum <= 0 || fpsDen <= 0) {
        std::fprintf(stderr, "cannot read the input\n");
        return 2;
    }
    std::vector<char*> vector = {nullptr};
    for (int i = 8; i < argc; ++i) vector.push_back(argv[i]);
    vector.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    if (!fnStartFFEncoder(static_cast<int>(vector.size()) - 1, vector.data(), 4, 3, 0)) {
        std::fprintf(stderr, "start failed: %s\n", fnEncoderLastError());
        return 1;
    }
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3 / 2);
    const int blockSamples = 1600;  // what a DVD audio decoder hands over at a time, roughly
    std::vector<uint8_t> block(blockSamples * 4);
    int64_t frame = 0;
    int64_t samples = 0;
    bool videoLeft = true;
    bool audioLeft = true;
    while (videoLeft || audioLeft) {
        const int64_t videoTime = frame * 10000000 * fpsDen / fpsNum;
        const int64_t audioTime = samples * 10000000 / 48000;
        if (videoLeft && (!audioLeft || videoTime <= audioTime)) {
            if (!video.read(reinterpret_cast<char*>(picture.data()), static_cast<std::streamsize>(picture.size()))) {
                videoLeft = false;
                continue;
            }
            if (!fnEncodeVideoData(width, height, videoTime, picture.data(), static_cast<int>(picture.size()))) break;
            ++frame;
        } else {
            audio.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
            const std::streamsize got = audio.gcount();
            if (got <= 0) {
                audioLeft = false;
                continue;
            }
            if (!fnEncodeAudioData(2, 48000, audioTime, block.data(), static_cast<int>(got / 4 * 4))) break;
            samples += got / 4;
        }
    }
    if (!fnStopFFEncoder()) {
        std::fprintf(stderr, "encoding failed: %s\n", fnEncoderLastError());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\n", seconds);
    return 0;
}
