// media_probe FILE [PERIOD AT [AUDIO]]: prints what the tests' probe reads from a file (streams,
// picture numbers, tones), for looking at a conversion by hand; with PERIOD and AT, the offset
// of every sync mark (a silence from each picture numbered PERIOD * k + AT) in milliseconds.
// media_probe FILE codes: every picture's number and time, a line each.

#include <cstdio>
#include <cstdlib>

#include "tests/support/MediaProbe.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: media_probe FILE [PERIOD AT [AUDIO] | codes]\n");
        return 2;
    }
    const quarn::test::ProbedFile file = quarn::test::Probe(argv[1]);
    if (!file.ok) return 1;
    if (argc == 3) {
        const quarn::test::ProbedStream* video = file.Video();
        if (!video) return 1;
        for (size_t i = 0; i < video->frameCodes.size(); ++i) {
            std::printf("%d %.4f\n", video->frameCodes[i], i < video->frameTimesS.size() ? video->frameTimesS[i] : -1.0);
        }
        return 0;
    }
    if (argc >= 4) {
        const auto marks = quarn::test::SyncMarks(file, std::atoi(argv[2]), std::atoi(argv[3]), argc == 5 ? std::atoi(argv[4]) : 0);
        for (const auto& m : marks) std::printf("%d %.1f\n", m.frameCode, m.offsetMs);
        return marks.empty() ? 1 : 0;
    }
    std::printf("format %s\n", file.format.c_str());
    for (const quarn::test::ProbedStream& s : file.streams) {
        std::printf("%s %s %dx%d %d frames %.3f s", s.type.c_str(), s.codec.c_str(), s.width, s.height, s.frames,
                    s.durationS);
        if (s.type == "video" && !s.frameCodes.empty()) {
            std::printf(" codes %d %d %d .. %d %d", s.frameCodes[0], s.frameCodes.size() > 1 ? s.frameCodes[1] : -1,
                        s.frameCodes.size() > 2 ? s.frameCodes[2] : -1,
                        s.frameCodes.size() > 1 ? s.frameCodes[s.frameCodes.size() - 2] : -1, s.frameCodes.back());
        }
        if (s.type == "audio") {
            std::printf(" tone %.0f Hz, per 50 ms:", s.toneHz);
            for (size_t i = 0; i < s.windowToneHz.size() && i < 30; ++i) std::printf(" %.0f", s.windowToneHz[i]);
        }
        std::printf("\n");
    }
    return 0;
}
