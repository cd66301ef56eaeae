#pragma once

// Where a run's streams go: the encoder library or the ASF writer. The worker feeds whichever
// the run chose through this one interface, item by item in time order across the streams.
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

// The kinds of stream a run writes: what the graph decodes (the pictures, the sound the sink
// encodes) and the streams written from the disc's own packets.
enum class StreamKind { Picture, Sound, Packets };

// One item of a run's stream, lent for the call.
struct SinkItem {
    StreamKind kind = StreamKind::Picture;
    int32_t track = 0;   // Packets: its place in the encoder's tracks
    int32_t first = 0;   // Picture: width; Sound: channels; Packets: 1 when it carries its time
    int32_t second = 0;  // Picture: height; Sound: sample rate; Packets: where the frame its time
                         // belongs to starts in data (-1: unsaid)
    int64_t time100ns = 0;
    const uint8_t* data = nullptr;
    int32_t size = 0;
};

class IOutputSink {
public:
    virtual ~IOutputSink() = default;

    // The size the sink scales pictures to first: the run scales them to it as they are
    // delivered, on the decoding thread, where the picture is still in the cache and which has
    // time to spare while the worker encodes.
    virtual PictureSize WantedPictureSize() { return {}; }

    virtual bool Open(const SinkStart& start) = 0;
    // One item, of any of the run's streams; false when the sink cannot take it (a kind it
    // does not write, or a failure: see Error).
    virtual bool Write(const SinkItem& item) = 0;
    // Finishes the file; false when it could not be finished.
    virtual bool Close() = 0;
    // Why the last call failed.
    virtual std::string Error() = 0;
};

}  // namespace quarn
