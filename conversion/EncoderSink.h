#pragma once

// The encoder library as a run's output. It is started on the GUI thread before the worker
// (its failure to start stops the run before it begins), so Open has nothing left to do.

#include "conversion/IOutputSink.h"

namespace quarn {

class IMediaLibrary;

class EncoderSink : public IOutputSink {
public:
    explicit EncoderSink(IMediaLibrary& media) : media_(media) {}

    PictureSize WantedPictureSize() override;
    bool Open(const SinkStart&) override { return true; }
    bool WriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size) override;
    bool WriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data,
                    int32_t size) override;
    bool WritePacket(int32_t track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int32_t size) override;
    bool Close() override;
    std::string Error() override;

private:
    IMediaLibrary& media_;
};

}  // namespace quarn
