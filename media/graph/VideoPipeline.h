#pragma once

// The DVD graph's video thread: decodes the video queue's pictures, deinterlaces and scales
// them (DvdPictureFilter), blends the subpictures and the menu highlight, hands each picture
// to the data feed, waits for the clock, presents it and announces the events that travel with
// the pictures once the pictures before them are out.
//
// Threads: Start/Join and the output calls (SetOwner, SetGeometry, ToPicture) come from the
// GUI thread; the output itself is touched only there (the video thread posts its pictures to
// an object living on the GUI thread).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "media/graph/DvdPacketQueue.h"
#include "media/graph/DvdPicture.h"
#include "media/graph/GraphContext.h"
#include "media/graph/MediaOutputs.h"

class QObject;
struct SwsContext;

namespace quarn {

class VideoPipeline {
public:
    VideoPipeline(GraphContext& context, DvdPacketQueue& queue);
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // GUI thread: the output the pictures are shown in (may be none).
    void SetOutput(std::unique_ptr<IVideoOutput> output);
    void Start();
    void Join();

    // GUI thread.
    void SetOwner(QObject* owner);
    void SetGeometry(int32_t left, int32_t top, int32_t width, int32_t height);
    // Owner coordinates to picture pixels.
    void ToPicture(int32_t& x, int32_t& y);

private:
    void Loop();
    void Announce(const DvdItem& marker);
    void AnnounceTime(int64_t titleTime90k);
    // Shows a picture in the owner's surface; few a second while converting.
    void Present(const DvdPicture& picture);

    GraphContext& context_;
    DvdPacketQueue& queue_;
    std::thread thread_;

    QObject* gui_ = nullptr;                  // lives on the GUI thread; pictures are posted to it
    std::unique_ptr<IVideoOutput> output_;    // GUI thread; may be none
    std::atomic<bool> hasSurface_{false};
    std::mutex surfaceMutex_;
    int pictureWidth_ = 0;   // guarded by surfaceMutex_
    int pictureHeight_ = 0;  // guarded by surfaceMutex_

    // Video thread only
    SwsContext* toRgb_ = nullptr;
    std::chrono::steady_clock::time_point lastShown_{};
    int64_t lastAnnouncedSecond_ = -1;
};

}  // namespace quarn
