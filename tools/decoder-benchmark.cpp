// Measures the decoder graph: the time from opening a disc to its first picture, and the time
// to deliver one title through the data callbacks with no clock holding it back.
//
//   decoder-benchmark DISC TITLE
//
// Prints "first-picture SECONDS" and "title SECONDS PICTURES".

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "media/compat/DecoderLibrary.h"

namespace {

std::atomic<int> pictures{0};
std::atomic<int64_t> firstPictureAt{0};

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

int OnVideo(int32_t, int32_t, int64_t, int64_t, const quarn::DvdPicture*)
{
    int64_t none = 0;
    firstPictureAt.compare_exchange_strong(none, Now());
    ++pictures;
    return 1;
}

int OnAudio(int32_t, int32_t, int32_t, int64_t, uint8_t*)
{
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace quarn;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DISC TITLE\n", argv[0]);
        return 2;
    }
    const int title = std::atoi(argv[2]);
    const int64_t opened = Now();
    if (!fpCreateDVDGraph(argv[1])) {
        std::fprintf(stderr, "not a readable DVD: %s\n", argv[1]);
        return 1;
    }
    static std::atomic<uint32_t> block[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    fnStartSendVideoAudioData(OnVideo, OnAudio, nullptr, nullptr, block);
    gpIMCptr->Run();
    while (firstPictureAt == 0 && Now() - opened < 10000000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::printf("first-picture %.3f\n", (firstPictureAt - opened) / 1e6);
    std::fflush(stdout);

    block[7] = 1;  // hold delivery while the title starts
    gpIDvdC2ptr->PlayTitle(static_cast<uint32_t>(title), 0, nullptr);
    int32_t code = 0;
    intptr_t p1 = 0;
    intptr_t p2 = 0;
    while (gpIMEptr->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    }
    pictures = 0;
    const int64_t start = Now();
    block[7] = 0;
    // The title ends when the domain leaves the title or the next title starts.
    for (;;) {
        if (gpIMEptr->GetEvent(&code, &p1, &p2, 200) != S_OK) continue;
        if (std::getenv("QDBG")) std::fprintf(stderr, "event %x %ld\n", code, static_cast<long>(p1));
        if ((code == EC_DVD_DOMAIN_CHANGE && p1 != DVD_DOMAIN_Title) ||
            (code == EC_DVD_TITLE_CHANGE && p1 != title)) {
            break;
        }
    }
    std::printf("title %.3f %d\n", (Now() - start) / 1e6, pictures.load());
    gpIMCptr->Stop();
    IGraphUnknown* all[] = {gpIBAptr, gpIMFptr, gpIFSptr, gpIDvdI2ptr, gpIDvdC2ptr, gpIVWptr, gpIMEptr, gpIMCptr};
    for (IGraphUnknown* i : all) i->Release();
    return 0;
}
