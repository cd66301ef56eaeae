#pragma once

// Where a run's pictures and sound go: the encoder library or the ASF writer. The worker feeds
// whichever the run chose through this one interface.
//
// Threads: WantedPictureSize on the GUI thread before the worker starts; Open and Write on the
// conversion worker; Close on the GUI thread after the worker has been joined.

#include <cstdint>
#include <string>

namespace quarn {

// What the worker knows of the range when it first has items to write.
struct SinkStart {
    int32_t width = 0, height = 0;           // of the first picture, 0 when none came
    int32_t channels = 0, sampleRate = 0;    // of the first audio block, 0 when none came
};

struct PictureSize {
    int32_t width = 0, height = 0;  // 0 x 0: as delivered
};

class IOutputSink {
public:
    virtual ~IOutputSink() = default;

    // The size the sink scales pictures to first: the run scales them to it as they are
    // delivered, on the decoding thread, where the picture is still in the cache and which has
    // time to spare while the worker encodes.
    virtual PictureSize WantedPictureSize() { return {}; }

    virtual bool Open(const SinkStart& start) = 0;
    virtual bool WriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size) = 0;
    virtual bool WriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data,
                            int32_t size) = 0;
    // A packet of one of the streams written as the disc holds them (track: its place in the
    // encoder's tracks); time100ns -1 when it carries none. Sinks that take none refuse it.
    virtual bool WritePacket(int32_t track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size)
    {
        (void)track, (void)time100ns, (void)unitOffset, (void)data, (void)size;
        return false;
    }
    // Finishes the file; false when it could not be finished.
    virtual bool Close() = 0;
    // Why the last call failed.
    virtual std::string Error() = 0;
};

}  // namespace quarn
