#pragma once

// The one interface behind which the media libraries sit: the encoder and the ASF writer. The
// program's logic calls only this, so it runs with the real libraries (MediaLibrary) or with a
// fake in unit tests.

#include <cstdint>
#include <string>

#include "media/encoder/AsfWriter.h"
#include "media/encoder/EncoderOptions.h"

namespace quarn {

class IMediaLibrary {
public:
    virtual ~IMediaLibrary() = default;

    // The encoder: start on the GUI thread, feed from the conversion worker, stop once.
    virtual bool StartEncoder(const EncoderOptions& options) = 0;
    // The size the started encoder scales pictures to (0 x 0: as delivered).
    virtual bool EncoderPictureSize(int& width, int& height) = 0;
    virtual bool EncodeVideo(int width, int height, int64_t time100ns, const uint8_t* picture,
                             int size) = 0;
    virtual bool EncodeAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t* data,
                             int size) = 0;
    // A packet of the started job's track (its place in the options' tracks), as demuxed.
    virtual bool EncodePacket(int track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int size) = 0;
    virtual bool StopEncoder() = 0;
    // A whole file-to-file job (the PSP thumbnail).
    virtual bool StartConvert(const EncoderOptions& options) = 0;
    virtual std::string EncoderError() = 0;

    // The ASF writer: open, write pictures and sound from the conversion worker, close once.
    virtual bool AsfOpen(const AsfOutput& output) = 0;
    virtual bool AsfWriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size) = 0;
    virtual bool AsfWriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data,
                               int32_t size) = 0;
    virtual bool AsfClose() = 0;
    virtual std::string AsfError() = 0;
};

}  // namespace quarn
