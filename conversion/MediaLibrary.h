#pragma once

// The real media libraries behind IMediaLibrary: an encoding job and an ASF writer of its own.

#include <mutex>

#include "conversion/IMediaLibrary.h"
#include "media/encoder/EncoderJob.h"

namespace quarn {

class MediaLibrary : public IMediaLibrary {
public:
    bool StartEncoder(const EncoderOptions& options) override;
    bool EncoderPictureSize(int& width, int& height) override;
    bool EncodeVideo(int width, int height, int64_t time100ns, const uint8_t* picture,
                     int size) override;
    bool EncodeAudio(int channels, int sampleRate, int64_t time100ns, const uint8_t* data,
                     int size) override;
    bool EncodePacket(int track, int64_t time100ns, int32_t unitOffset, const uint8_t* data, int size) override;
    bool StopEncoder() override;
    bool StartConvert(const EncoderOptions& options) override;
    std::string EncoderError() override;
    bool AsfOpen(const AsfOutput& output) override;
    bool AsfWriteVideo(int32_t width, int32_t height, int64_t time100ns, const uint8_t* picture, int32_t size) override;
    bool AsfWriteAudio(int32_t channels, int32_t sampleRate, int64_t time100ns, const uint8_t* data, int32_t size) override;
    bool AsfClose() override;
    std::string AsfError() override;

private:
    bool Report(bool ok, const std::string& reason);

    EncoderJob encoder_;
    AsfWriter asf_;
    std::mutex errorMutex_;
    std::string encoderError_;  // guarded by errorMutex_: why the last failing call failed
};

}  // namespace quarn
